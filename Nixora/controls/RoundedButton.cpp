/*
 * Paints a push button as a pill filled either with a gradient or with a plain colour, each with a
 * pressed variant chosen by isDown. Palette and theme changes go through interfaceModeChanged to
 * applyAppearanceBackground. It resets the plain background to translucent black in dark mode or
 * white in light mode, overwriting any colour set with setButtonBackgroundColor. Hover adds a
 * faint wash and focus a highlight ring, and the title is drawn last, on top.
 */
#include "controls/RoundedButton.h"

#include "controls/Appearance.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

// Two stops at the application's blue and purple, both at the given alpha; 0.8 is used for the
// pressed gradient.
QGradientStops stops(qreal alpha)
{
    return {{0.0, Appearance::gradientBlue(alpha)}, {1.0, Appearance::gradientPurple(alpha)}};
}

constexpr int horizontalPadding = 18;
constexpr int pillHeight = 30;

} // namespace

RoundedButton::RoundedButton(QWidget* parent)
    : RoundedButton(QString(), parent)
{
}

// The background value given here is replaced at once by applyAppearanceBackground in the body.
RoundedButton::RoundedButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
    , m_buttonBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.75F))
    , m_onClickBackgroundColor(Qt::gray)
    , m_gradientColor(stops(1.0))
    , m_onClickGradientColor(stops(0.8))
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    applyAppearanceBackground();
}

void RoundedButton::setGradient(bool on)
{
    m_gradient = on;
    update();
}

void RoundedButton::setButtonBackgroundColor(const QColor& colour)
{
    m_buttonBackgroundColor = colour;
    update();
}

void RoundedButton::setOnClickBackgroundColor(const QColor& colour)
{
    m_onClickBackgroundColor = colour;
    update();
}

void RoundedButton::setTextColor(const QColor& colour)
{
    m_textColor = colour;
    update();
}

void RoundedButton::setGradientColor(const QGradientStops& gradientStops)
{
    m_gradientColor = gradientStops;
    update();
}

void RoundedButton::setOnClickGradientColor(const QGradientStops& gradientStops)
{
    m_onClickGradientColor = gradientStops;
    update();
}

QColor RoundedButton::effectiveTextColor() const
{
    if (m_gradient)
        return Qt::white;
    return m_textColor.isValid() ? m_textColor : palette().color(QPalette::ButtonText);
}

QGradientStops RoundedButton::effectiveFill() const
{
    if (m_gradient)
        return isDown() ? m_onClickGradientColor : m_gradientColor;
    const QColor colour = isDown() ? m_onClickBackgroundColor : m_buttonBackgroundColor;
    // A plain colour comes back as two equal stops, so callers get one type in both modes.
    return {{0.0, colour}, {1.0, colour}};
}

QSize RoundedButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // At least 30 px tall; a taller font raises it, so a 20 px line height gives 32. The width is
    // the title's advance plus 18 px on each side.
    const int height = qMax(pillHeight, metrics.height() + 12);
    return {metrics.horizontalAdvance(text()) + 2 * horizontalPadding, height};
}

QSize RoundedButton::minimumSizeHint() const
{
    // Same as sizeHint, so layouts never squeeze the pill below its text.
    return sizeHint();
}

void RoundedButton::interfaceModeChanged()
{
    applyAppearanceBackground();
    update();
}

void RoundedButton::applyAppearanceBackground()
{
    m_buttonBackgroundColor = Appearance::isDarkMode(this) ? QColor::fromRgbF(0, 0, 0, 0.75F)
                                                           : QColor::fromRgbF(1, 1, 1, 0.75F);
}

void RoundedButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange
        || event->type() == QEvent::ThemeChange)
        interfaceModeChanged();
    QPushButton::changeEvent(event);
}

void RoundedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled button draws everything, title included, at 45 % opacity.
    if (!isEnabled())
        painter.setOpacity(0.45);

    // The half-pixel inset puts the 1 px outline on whole pixels so it stays sharp.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = bounds.height() / 2.0;
    QPainterPath pill;
    pill.addRoundedRect(bounds, radius, radius);

    if (m_gradient) {
        QLinearGradient fill = Appearance::gradient(bounds, 70.0);
        fill.setStops(isDown() ? m_onClickGradientColor : m_gradientColor);
        painter.fillPath(pill, fill);
    } else {
        painter.fillPath(pill, isDown() ? m_onClickBackgroundColor : m_buttonBackgroundColor);
        // Only the plain pill gets a grey outline at 55 % alpha; the gradient pill has none.
        QColor outline(Qt::gray);
        outline.setAlphaF(0.55F);
        painter.setPen(QPen(outline, 1.0));
        painter.drawPath(pill);
    }
    // Hover wash: white at about 11 % alpha on the gradient, the window text colour at 6 % on the
    // plain pill; skipped while pressed or disabled.
    if (underMouse() && isEnabled() && !isDown()) {
        QColor glow = m_gradient ? QColor(255, 255, 255, 28) : palette().color(QPalette::WindowText);
        if (!m_gradient)
            glow.setAlphaF(0.06F);
        painter.fillPath(pill, glow);
    }
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.7F);
        painter.setPen(QPen(ring, 2.0));
        painter.setBrush(Qt::NoBrush);
        QPainterPath focus;
        // The ring sits 1 px inside the pill so the 2 px pen is not clipped at the widget's edges.
        const QRectF inner = bounds.adjusted(1.0, 1.0, -1.0, -1.0);
        focus.addRoundedRect(inner, inner.height() / 2.0, inner.height() / 2.0);
        painter.drawPath(focus);
    }

    painter.setPen(effectiveTextColor());
    painter.setFont(font());
    // The text is centred in the full widget rectangle, not the inset one.
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}
