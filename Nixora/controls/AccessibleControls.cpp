/*
 * Registers one accessibility factory that Qt consults by class name. It gives the progress ring a
 * progress-bar role with a 0–100 value, the drop view a button role whose press action emits its
 * signal, and the icon stack a graphic role. Any other class gets nullptr, so Qt falls back to its
 * default interfaces.
 */
#include "controls/AccessibleControls.h"

#include "controls/GradientCircularProgressView.h"

#include <QAccessibleWidget>
#include <QMetaObject>
#include <QString>
#include <QWidget>

namespace {

// The ring: a progress bar from 0 to 100 whose value text is its centre text.
class ProgressRingAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ProgressRingAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ProgressBar) {}

    // Qt asks for interfaces by type; answering the value interface is what lets assistive tools
    // read the numbers below.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        // The spoken value is the widget's accessible description, not the bare percentage.
        if (t == QAccessible::Value)
            return widget()->accessibleDescription();
        return QAccessibleWidget::text(t);
    }

    // A progress value of 0.37 reports 37; a ring without a progress object reports 0.
    QVariant currentValue() const override { return qRound(fraction() * 100.0); }
    // Does nothing: assistive tools cannot change the ring's value.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    double fraction() const
    {
        // Relies on the factory creating this interface only for GradientCircularProgressView
        // objects.
        const auto* ring = static_cast<const GradientCircularProgressView*>(widget());
        return ring->progress() ? ring->progress()->value() : 0.0;
    }
};

// A widget whose default role (a plain client area) says nothing: it gets its
// real role, and buttons the press action that its keyboard handling has.
class RoleAccessible : public QAccessibleWidget
{
public:
    RoleAccessible(QWidget* widget, QAccessible::Role role, const char* pressSignal)
        : QAccessibleWidget(widget, role)
        , m_pressSignal(pressSignal)
    {
    }

    QStringList actionNames() const override
    {
        // Without a press signal, the widget keeps Qt's default actions.
        if (!m_pressSignal)
            return QAccessibleWidget::actionNames();
        return {pressAction()};
    }

    void doAction(const QString& name) override
    {
        // Calls the stored signal by name (openFilesRequested on the drop view); any other action
        // name goes to the default handling.
        if (m_pressSignal && name == pressAction())
            QMetaObject::invokeMethod(widget(), m_pressSignal);
        else
            QAccessibleWidget::doAction(name);
    }

private:
    const char* m_pressSignal;
};

// By class name: the drop view lives in a feature folder above the controls.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    // A class that is renamed no longer matches here and falls back to the default interface.
    if (className == QLatin1String("GradientCircularProgressView"))
        return new ProgressRingAccessible(widget);
    if (className == QLatin1String("DragDropView"))
        return new RoleAccessible(widget, QAccessible::Button, "openFilesRequested");
    if (className == QLatin1String("MainIconStack"))
        return new RoleAccessible(widget, QAccessible::Graphic, nullptr);
    return nullptr;
}

} // namespace

void AccessibleControls::install()
{
    // The static initialiser runs the installation only on the first call, however many controls
    // call install.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}
