#pragma once

#include <QGradientStops>
#include <QWidget>

// A pill filled with the blue → purple gradient at −70°.
class GradientView : public QWidget
{
    Q_OBJECT

public:
    explicit GradientView(QWidget* parent = nullptr);

    QGradientStops gradientColor() const { return m_gradientColor; }
    void setGradientColor(const QGradientStops& stops);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QGradientStops m_gradientColor;
};
