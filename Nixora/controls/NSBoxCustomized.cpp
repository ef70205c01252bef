/*
 * Draws a group box in two passes: the style draws the frame with an empty title, then the title
 * is drawn bold in the rectangle titleRect gives, shifted out from where the style would place its
 * label.
 */
#include "controls/NSBoxCustomized.h"

#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

NSBoxCustomized::NSBoxCustomized(const QString& title, QWidget* parent)
    : QGroupBox(title, parent)
{
    // Room for the moved title above the frame.
    setContentsMargins(12, 16, 12, 12);
}

QRect NSBoxCustomized::titleRect() const
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    QRect r = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    // Up the y axis is towards the top of the screen.
    r.translate(-12, -6);
    r.setWidth(r.width() + 5);
    return r;
}

void NSBoxCustomized::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QString title = option.text;
    // Clearing the text keeps the style from also drawing the title in its usual place.
    option.text.clear();
    painter.drawComplexControl(QStyle::CC_GroupBox, option);

    QRect label = titleRect();
    // Clamped so a shift past the left or top edge keeps the text inside the widget: a style label
    // at x = 8 moves to −4 and is drawn at 0.
    label.moveLeft(qMax(0, label.left()));
    label.moveTop(qMax(0, label.top()));
    QFont font = this->font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
}
