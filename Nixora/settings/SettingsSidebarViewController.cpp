/*
 * Builds the settings sidebar: a list of three sections with icons and a reset button below it.
 * Row changes are passed to the detail controller's tabView by index, so rows and tabs must stay
 * in the same order. Reset asks for confirmation, restores the defaults in Settings::shared() and
 * reloads every detail control. The widget paints its own background a shade apart from the window
 * colour.
 */
#include "settings/SettingsSidebarViewController.h"

#include "controls/AppIcons.h"
#include "controls/SidebarItemDelegate.h"
#include "controls/WindowPrompts.h"
#include "engine/Settings.h"
#include "settings/SettingsDetailViewController.h"

#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

SettingsSidebarViewController::SettingsSidebarViewController(SettingsDetailViewController* detail, QWidget* parent)
    : QWidget(parent)
    , m_detail(detail)
{
    sidebarOutlineView = new QListWidget(this);
    sidebarOutlineView->setAccessibleName(tr("Sections"));
    SidebarItemDelegate::install(sidebarOutlineView);
    // QT_TR_NOOP only marks the titles for translation; tr() translates them when the items are
    // created. Each icon has a theme name and a bundled fallback file.
    const struct
    {
        const char* title;
        const char16_t* theme;
        const char16_t* fallback;
    } sections[] = {
        {QT_TR_NOOP("General"), u"preferences-system", u"gear.svg"},
        {QT_TR_NOOP("Advanced Settings"), u"image-x-generic", u"photo.svg"},
        {QT_TR_NOOP("Logging"), u"text-x-generic", u"doc.svg"},
    };
    for (const auto& section : sections) {
        auto* item = new QListWidgetItem(AppIcons::themed(QString::fromUtf16(section.theme),
                                                          QString::fromUtf16(section.fallback)),
                                         tr(section.title), sidebarOutlineView);
        // A width of 0 lets the list decide the width; only the 36 px row height is fixed.
        item->setSizeHint(QSize(0, 36));
    }

    resetToDefaultsButton = new QPushButton(tr("Reset to Defaults…"), this);
    resetToDefaultsButton->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->addWidget(sidebarOutlineView, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(12, 0, 12, 0);
    buttonRow->addWidget(resetToDefaultsButton);
    layout->addLayout(buttonRow);
    setFixedWidth(200);

    connect(sidebarOutlineView, &QListWidget::currentRowChanged, this,
            &SettingsSidebarViewController::outlineViewSelection);
    connect(resetToDefaultsButton, &QPushButton::clicked, this, &SettingsSidebarViewController::resetToDefaults);
    // This is set after the connection, so the change reaches outlineViewSelection and the first
    // pane is shown.
    sidebarOutlineView->setCurrentRow(0);
}

void SettingsSidebarViewController::paintEvent(QPaintEvent* event)
{
    // A sidebar a shade apart from the pane, in both palettes.
    QPainter painter(this);
    const QColor window = palette().color(QPalette::Window);
    // A window with lightness above 128 counts as a light palette and gets darker(106); a dark one
    // gets lighter(125).
    painter.fillRect(rect(), window.lightness() > 128 ? window.darker(106) : window.lighter(125));
    painter.setPen(palette().color(QPalette::Mid));
    // A divider line along the right edge, against the detail panes.
    painter.drawLine(rect().topRight(), rect().bottomRight());
    QWidget::paintEvent(event);
}

void SettingsSidebarViewController::outlineViewSelection()
{
    const int row = sidebarOutlineView->currentRow();
    // A row outside the tab range, such as -1 when the selection is cleared, shows the first pane.
    m_detail->tabView->setCurrentIndex(row >= 0 && row < m_detail->tabView->count() ? row : 0);
}

void SettingsSidebarViewController::resetToDefaults()
{
    if (!window())
        return;
    if (!WindowPrompts::confirm(window(), tr("Reset to Default Settings"),
                                tr("Are you sure you want to reset to default settings? This action cannot be undone."),
                                tr("Reset")))
        return;
    Settings::shared().resetToDefaults();
    // The reset does not go through SettingsBinding, so no changed signal arrives and the controls
    // are reloaded here directly.
    m_detail->reloadControls();
}
