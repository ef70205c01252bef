#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

class QWidget;

// Colours and light/dark decisions shared by the custom controls. A widget
// counts as dark when its palette's window colour is dark; a palette change
// (the desktop switching its colour scheme) is what the controls react to.
class Appearance
{
public:
    static bool isDarkMode(const QWidget* widget);

    static QColor gradientBlue(qreal alpha = 1.0);
    static QColor gradientPurple(qreal alpha = 1.0);
    // Blue → purple across `rect`, in the direction `angleDegrees` measured
    // counter-clockwise from the x axis as seen on screen.
    static QLinearGradient gradient(const QRectF& rect, qreal angleDegrees, qreal alpha = 1.0);

    // Foreground for secondary text: the window text at reduced strength.
    static QColor secondaryTextColor(const QWidget* widget);
    // The accent colour used for links and highlights.
    static QColor accentColor(const QWidget* widget);
};
