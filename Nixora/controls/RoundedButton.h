#pragma once

#include <QColor>
#include <QGradientStops>
#include <QPushButton>

// A pill-shaped push button: a plain background colour, or the blue → purple
// gradient with a white title. The background follows light and dark
// appearance; the other colours stay as set.
class RoundedButton : public QPushButton
{
    Q_OBJECT

public:
    explicit RoundedButton(QWidget* parent = nullptr);
    explicit RoundedButton(const QString& text, QWidget* parent = nullptr);

    bool gradient() const { return m_gradient; }
    void setGradient(bool on);
    QColor buttonBackgroundColor() const { return m_buttonBackgroundColor; }
    void setButtonBackgroundColor(const QColor& colour);
    QColor onClickBackgroundColor() const { return m_onClickBackgroundColor; }
    void setOnClickBackgroundColor(const QColor& colour);
    // Invalid means the palette's text colour.
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& colour);
    QGradientStops gradientColor() const { return m_gradientColor; }
    void setGradientColor(const QGradientStops& stops);
    QGradientStops onClickGradientColor() const { return m_onClickGradientColor; }
    void setOnClickGradientColor(const QGradientStops& stops);

    // What the title is drawn in now (white on the gradient).
    QColor effectiveTextColor() const;
    // What the pill is filled with now: the gradient's stops, or one colour.
    QGradientStops effectiveFill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void interfaceModeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyAppearanceBackground();

    bool m_gradient = false;
    QColor m_buttonBackgroundColor;
    QColor m_onClickBackgroundColor;
    QColor m_textColor;
    QGradientStops m_gradientColor;
    QGradientStops m_onClickGradientColor;
};
