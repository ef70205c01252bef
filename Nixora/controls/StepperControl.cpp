/*
 * Builds two stacked 18 × 13 auto-repeating arrow buttons; each click stores +1 or −1 in m_value
 * and emits stepped, and the owner then reads the step through value().
 */
#include "controls/StepperControl.h"

#include <QToolButton>
#include <QVBoxLayout>

StepperControl::StepperControl(QWidget* parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (auto* button : {m_up, m_down}) {
        button->setAutoRaise(false);
        button->setFixedSize(18, 13);
        button->setAutoRepeat(true);
        layout->addWidget(button);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setToolTip(tr("More"));
    m_down->setToolTip(tr("Fewer"));
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
}

void StepperControl::step(int delta)
{
    // Overwritten, not added to, so value() holds only the direction of the latest click.
    m_value = delta;
    emit stepped();
}
