#pragma once

#include "controls/NSThemedView.h"
#include "mainwindow/MainIconStackState.h"

class SvgImageView;

// The stacked icon in the middle of the drop view: a square, a picture,
// sparkles and a mouse pointer, tinted per state. Lets drags through to the
// drop view underneath.
class MainIconStack : public NSThemedView
{
    Q_OBJECT

public:
    explicit MainIconStack(QWidget* parent = nullptr);

    MainIconStackState state() const { return m_state; }
    void setState(MainIconStackState state);

    SvgImageView* sparklesImageView() const { return m_sparklesImageView; }
    SvgImageView* squareImageView() const { return m_squareImageView; }
    SvgImageView* pictureImageView() const { return m_pictureImageView; }
    SvgImageView* mouseImageView() const { return m_mouseImageView; }

    QSize sizeHint() const override { return {150, 128}; }

protected:
    void updateTheme() override;

private:
    void updateIcons();

    SvgImageView* m_squareImageView;
    SvgImageView* m_pictureImageView;
    SvgImageView* m_sparklesImageView;
    SvgImageView* m_mouseImageView;
    MainIconStackState m_state = MainIconStackState::Inactive;
};
