#pragma once

#include <QObject>

// The observable value (0.0 to 1.0) behind the progress ring. Main thread only.
class GradientCircularProgress : public QObject
{
    Q_OBJECT

public:
    explicit GradientCircularProgress(double value = 0.0, QObject* parent = nullptr);

    double value() const { return m_value; }
    // Observers hear of every change; `animated` tells them whether to ease
    // into the new value.
    void setValue(double value, bool animated = false);

signals:
    void valueChanged(double value, bool animated);

private:
    double m_value = 0.0;
};
