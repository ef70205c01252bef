#pragma once

#include <QGroupBox>

// A titled box whose title sits further out: 12 px left of and 6 px above
// where the style would put it, on a slightly wider strip.
class NSBoxCustomized : public QGroupBox
{
    Q_OBJECT

public:
    explicit NSBoxCustomized(const QString& title = QString(), QWidget* parent = nullptr);

    // The title's rectangle: the style's one moved by (−12, −6) and 5 px wider.
    QRect titleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
