#pragma once

#include <QProxyStyle>

// The application's style with one change: the frames of check boxes and
// radio buttons are drawn in a colour taken from the text, so that an empty
// box stands out from the window in dark palettes too (several styles draw it
// only slightly darker than the window there).
class ContrastStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit ContrastStyle(QStyle* base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    // The frame colour for `palette`: the text colour, softened only as far as
    // it keeps a contrast well above 4.5:1 against the window.
    static QColor indicatorFrameColor(const QPalette& palette);
    // WCAG 2 contrast ratio of two opaque colours (1 to 21).
    static qreal contrastRatio(const QColor& a, const QColor& b);
};
