/*
 * Fills its whole rectangle as a pill whose corner radius is half its height, painting the stored
 * stops along an Appearance gradient at −70°; setGradientColor replaces the stops and repaints.
 */
#include "controls/GradientView.h"

#include "controls/Appearance.h"

#include <QPainter>
#include <QPainterPath>

GradientView::GradientView(QWidget* parent)
    : QWidget(parent)
    , m_gradientColor({{0.0, Appearance::gradientBlue()}, {1.0, Appearance::gradientPurple()}})
{
}

void GradientView::setGradientColor(const QGradientStops& stops)
{
    m_gradientColor = stops;
    update();
}

void GradientView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const qreal radius = bounds.height() / 2.0;
    QPainterPath pill;
    pill.addRoundedRect(bounds, radius, radius);
    // The stored stops replace whatever colours the returned gradient carries.
    QLinearGradient fill = Appearance::gradient(bounds, -70.0);
    fill.setStops(m_gradientColor);
    painter.fillPath(pill, fill);
}
