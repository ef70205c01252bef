#pragma once

#include <QWidget>

class QToolButton;

// A pair of up/down arrows that reports the signed step the user made: after
// a click value() is +1 or -1 and stepped() is emitted. The owner adds the
// step to its own number, so the stepper holds no number of its own.
class StepperControl : public QWidget
{
    Q_OBJECT

public:
    explicit StepperControl(QWidget* parent = nullptr);

    int value() const { return m_value; }
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    void stepped();

private:
    void step(int delta);

    QToolButton* m_up;
    QToolButton* m_down;
    int m_value = 0;
};
