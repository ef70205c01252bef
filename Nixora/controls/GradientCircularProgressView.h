#pragma once

#include "controls/GradientCircularProgress.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

// The progress ring, 60 × 60: a faint track, a gradient arc that starts at
// the top and grows clockwise, and in the centre the percentage in bold or a
// check mark when done. Invisible at 0. Redraws whenever the observed value
// changes; animated changes ease the arc towards the new value.
class GradientCircularProgressView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int side = 60;
    static constexpr qreal lineWidth = 5.0;

    explicit GradientCircularProgressView(GradientCircularProgress* progress, QWidget* parent = nullptr);

    GradientCircularProgress* progress() const { return m_progress; }

    // The centre text for `value`: the integer percent, or empty when the
    // check mark is shown instead (at 1 or more).
    static QString centreText(double value);
    static bool showsCheckmark(double value) { return value >= 1.0; }
    // The fraction of the outline the arc covers now (it trails the value
    // while an animation runs).
    double displayedValue() const { return m_displayed; }

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onValueChanged(double value, bool animated);

    QPointer<GradientCircularProgress> m_progress;
    QVariantAnimation m_animation;
    double m_displayed = 0.0;
};
