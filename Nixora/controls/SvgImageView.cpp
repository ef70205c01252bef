/*
 * Renders an SVG resource into a cached image at the widget's device pixel size and draws that
 * image on paint. Setters ignore unchanged values and otherwise drop the cache. paintEvent
 * rebuilds the cache when it is empty or when its size or pixel ratio no longer match, tinting it
 * when the view is a template with a valid tint.
 */
#include "controls/SvgImageView.h"

#include <QPainter>
#include <QSvgRenderer>

SvgImageView::SvgImageView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SvgImageView::setImageName(const QString& name)
{
    if (name == m_imageName)
        return;
    m_imageName = name;
    m_cache = {};
    updateGeometry();
    update();
}

void SvgImageView::setTemplate(bool on)
{
    if (on == m_template)
        return;
    m_template = on;
    m_cache = {};
    update();
}

void SvgImageView::setTint(const QColor& colour)
{
    if (colour == m_tint)
        return;
    m_tint = colour;
    m_cache = {};
    update();
}

QSize SvgImageView::sizeHint() const
{
    QSvgRenderer renderer(m_imageName);
    // A name that fails to load falls back to 16 × 16.
    return renderer.isValid() ? renderer.defaultSize() : QSize(16, 16);
}

void SvgImageView::paintEvent(QPaintEvent*)
{
    if (m_imageName.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    // Example: a 20 × 20 widget at ratio 2 renders a 40 × 40 image, which the stored ratio then
    // shows at 20 logical pixels.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_cache.isNull() || m_cache.size() != pixels || m_cacheRatio != ratio) {
        m_cache = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_cache.fill(Qt::transparent);
        QSvgRenderer renderer(m_imageName);
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        QPainter imagePainter(&m_cache);
        imagePainter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&imagePainter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        if (m_template && m_tint.isValid()) {
            // SourceIn keeps each pixel's alpha and replaces its colour with the tint.
            imagePainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            imagePainter.fillRect(m_cache.rect(), m_tint);
        }
        imagePainter.end();
        m_cache.setDevicePixelRatio(ratio);
        m_cacheRatio = ratio;
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_cache);
}
