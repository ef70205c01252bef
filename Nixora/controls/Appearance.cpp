#include "controls/Appearance.h"

#include <QWidget>

#include <cmath>
#include <numbers>

bool Appearance::isDarkMode(const QWidget* widget)
{
    const QPalette palette = widget ? widget->palette() : QPalette();
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor Appearance::gradientBlue(qreal alpha)
{
    return QColor::fromRgbF(0.0F, 122.0F / 255.0F, 1.0F, static_cast<float>(alpha));
}

QColor Appearance::gradientPurple(qreal alpha)
{
    return QColor::fromRgbF(173.0F / 255.0F, 0.0F, 1.0F, static_cast<float>(alpha));
}

QLinearGradient Appearance::gradient(const QRectF& rect, qreal angleDegrees, qreal alpha)
{
    const qreal radians = angleDegrees * std::numbers::pi / 180.0;
    // Screen y grows downwards, so a counter-clockwise angle has a negative y component.
    const QPointF direction(std::cos(radians), -std::sin(radians));
    // Half the extent of the rectangle along the direction, so that the first
    // and last colours sit exactly on its outermost corners.
    const qreal half = (std::abs(direction.x()) * rect.width() + std::abs(direction.y()) * rect.height()) / 2.0;
    const QPointF centre = rect.center();
    QLinearGradient gradient(centre - direction * half, centre + direction * half);
    gradient.setColorAt(0.0, gradientBlue(alpha));
    gradient.setColorAt(1.0, gradientPurple(alpha));
    return gradient;
}

QColor Appearance::secondaryTextColor(const QWidget* widget)
{
    QColor colour = widget ? widget->palette().color(QPalette::WindowText) : QColor(Qt::black);
    colour.setAlphaF(isDarkMode(widget) ? 0.62F : 0.58F);
    return colour;
}

QColor Appearance::accentColor(const QWidget* widget)
{
    if (isDarkMode(widget))
        return QColor(0x4d, 0xa3, 0xff);
    return QColor(0x00, 0x6e, 0xe6);
}
