/*
 * A proxy style that lets the base style draw check box and radio indicators, then strokes a frame
 * over the enabled ones. The frame's colour is chosen for contrast against the window, using WCAG
 * relative luminance. It is found by blending the window colour towards the text colour until the
 * contrast reaches 5.5:1.
 */
#include "controls/ContrastStyle.h"

#include <QPainter>
#include <QStyleOption>

#include <cmath>

namespace {

qreal channel(qreal value)
{
    // Linearises one sRGB channel given in 0..1: values up to 0.03928 scale linearly, larger ones
    // follow the 2.4 power curve.
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

qreal luminance(const QColor& colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

QColor mix(const QColor& from, const QColor& to, qreal amount)
{
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * amount),
                            static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * amount),
                            static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * amount));
}

} // namespace

ContrastStyle::ContrastStyle(QStyle* base) : QProxyStyle(base) {}

qreal ContrastStyle::contrastRatio(const QColor& a, const QColor& b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    // Runs from 1 (equal colours) to 21 (black on white); swapping a and b gives the same result.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ContrastStyle::indicatorFrameColor(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    // From the window towards the text until the frame is clearly visible; a
    // full text colour would make every empty box look heavy.
    for (qreal amount = 0.5; amount < 1.0; amount += 0.05) {
        const QColor frame = mix(window, text, amount);
        // A margin above 4.5:1, for the edges that antialiasing softens.
        if (contrastRatio(frame, window) >= 5.5)
            return frame;
    }
    // When no blend reaches 5.5:1, as with a low-contrast palette, the full text colour is used
    // even if it also falls short.
    return text;
}

void ContrastStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // Only enabled check boxes and radio buttons get the frame; disabled ones and all other
    // elements keep the base style's drawing.
    if ((element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton)
        || !(option->state & State_Enabled))
        return;
    // save and restore keep this pen, brush and antialiasing out of the drawing that follows.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(indicatorFrameColor(option->palette));
    pen.setWidthF(1.25);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the 1.25-pixel stroke inside the option's rectangle.
    const QRectF frame = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (element == PE_IndicatorRadioButton)
        painter->drawEllipse(frame);
    else
        painter->drawRoundedRect(frame, 2.0, 2.0);
    painter->restore();
}
