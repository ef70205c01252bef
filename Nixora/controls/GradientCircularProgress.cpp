/*
 * Stores the ring's value and passes every assignment, even an unchanged one, to observers through
 * valueChanged.
 */
#include "controls/GradientCircularProgress.h"

GradientCircularProgress::GradientCircularProgress(double value, QObject* parent)
    : QObject(parent)
    , m_value(value)
{
}

void GradientCircularProgress::setValue(double value, bool animated)
{
    m_value = value;
    emit valueChanged(value, animated);
}
