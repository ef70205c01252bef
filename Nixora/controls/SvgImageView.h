#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

// An image view for SVG artwork, rendered afresh for the screen's pixel
// ratio so it stays crisp at any scale. A template image takes the tint as
// its only colour (its alpha is kept); other images show their own colours.
class SvgImageView : public QWidget
{
    Q_OBJECT

public:
    explicit SvgImageView(QWidget* parent = nullptr);

    // A resource path such as ":/mainwindow/mis_square.svg".
    QString imageName() const { return m_imageName; }
    void setImageName(const QString& name);
    bool isTemplate() const { return m_template; }
    void setTemplate(bool on);
    QColor tint() const { return m_tint; }
    void setTint(const QColor& colour);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_imageName;
    bool m_template = false;
    QColor m_tint;
    QImage m_cache;
    qreal m_cacheRatio = 0.0;
};
