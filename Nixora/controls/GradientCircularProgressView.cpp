/*
 * Paints a fixed-size progress ring from a GradientCircularProgress model. The model's own value
 * decides whether anything is drawn and what the centre shows. m_displayed decides how much arc is
 * drawn; either the QVariantAnimation moves it or onValueChanged sets it directly. Each model
 * change stops any running animation, then either eases from the currently displayed fraction or
 * jumps straight to the new value, and refreshes the accessible description.
 */
#include "controls/GradientCircularProgressView.h"

#include "controls/AccessibleControls.h"
#include "controls/Appearance.h"
#include "controls/GradientCircularProgress.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

GradientCircularProgressView::GradientCircularProgressView(GradientCircularProgress* progress, QWidget* parent)
    : QWidget(parent)
    , m_progress(progress)
{
    AccessibleControls::install();
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(tr("Progress"));
    // A 250 ms InOutQuad ease; each frame copies the interpolated value into m_displayed and
    // repaints.
    m_animation.setDuration(250);
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_displayed = v.toDouble();
        update();
    });
    // Without a model m_displayed stays 0 and paintEvent returns before drawing anything.
    if (progress) {
        m_displayed = progress->value();
        connect(progress, &GradientCircularProgress::valueChanged, this, &GradientCircularProgressView::onValueChanged);
    }
}

QString GradientCircularProgressView::centreText(double value)
{
    if (showsCheckmark(value))
        return {};
    // Floors rather than rounds: 0.999 gives "99%", so "100%" never shows, because 1 and above get
    // the check mark instead.
    return QString::number(static_cast<long long>(std::floor(value * 100.0))) + QLatin1Char('%');
}

void GradientCircularProgressView::onValueChanged(double value, bool animated)
{
    // Stopping first makes a new target start from wherever the arc is now instead of finishing
    // the previous run.
    m_animation.stop();
    // While the widget is hidden the value is applied at once instead of animating.
    if (animated && isVisible()) {
        m_animation.setStartValue(m_displayed);
        m_animation.setEndValue(value);
        m_animation.start();
    } else {
        m_displayed = value;
    }
    setAccessibleDescription(showsCheckmark(value) ? tr("Done") : centreText(value));
    update();
}

void GradientCircularProgressView::paintEvent(QPaintEvent*)
{
    // Visibility follows the model's value, not the displayed one, so a drop to 0 hides the ring
    // at once even mid-animation.
    const double value = m_progress ? m_progress->value() : 0.0;
    if (value == 0.0)
        return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half the pen width keeps the stroke inside the square: the circle spans 2.5 to
    // 57.5 px.
    const qreal inset = lineWidth / 2.0;
    const QRectF circle = QRectF(0, 0, side, side).adjusted(inset, inset, -inset, -inset);

    const bool dark = Appearance::isDarkMode(this);
    // The track reads as black at 0.1 on light windows; on dark ones the same
    // strength of white keeps it visible.
    painter.setPen(QPen(dark ? QColor::fromRgbF(1, 1, 1, 0.14F) : QColor::fromRgbF(0, 0, 0, 0.1F), lineWidth,
                        Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawEllipse(circle);

    const double fraction = std::clamp(m_displayed, 0.0, 1.0);
    if (fraction > 0.0) {
        // From the top-trailing corner in blue to the bottom-leading one in purple.
        QLinearGradient gradient(QPointF(side, 0), QPointF(0, side));
        gradient.setColorAt(0.0, Appearance::gradientBlue());
        gradient.setColorAt(1.0, Appearance::gradientPurple());
        QPen arcPen(QBrush(gradient), lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        painter.setPen(arcPen);
        // Qt angles run counter-clockwise in 1/16 degree: start at 12 o'clock, sweep clockwise.
        const int span = -static_cast<int>(std::lround(fraction * 360.0 * 16.0));
        // At 1 or more the whole outline is stroked as an ellipse instead of an arc.
        if (fraction >= 1.0)
            painter.drawEllipse(circle);
        else
            painter.drawArc(circle, 90 * 16, span);
    }

    const QColor ink = palette().color(QPalette::WindowText);
    if (showsCheckmark(value)) {
        QPainterPath check;
        // The check mark's points are fractions of the side: (20.4, 31.2), (27, 37.8), (40.2,
        // 23.4) at 60 px.
        check.moveTo(side * 0.34, side * 0.52);
        check.lineTo(side * 0.45, side * 0.63);
        check.lineTo(side * 0.67, side * 0.39);
        painter.setPen(QPen(ink, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
        return;
    }
    // The percent text uses the widget's font, bold at a fixed 14 px, centred in the whole widget.
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, centreText(value));
}
