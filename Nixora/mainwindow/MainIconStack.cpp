/*
 * Draws the main window's icon as four SVG views stacked at fixed pixel positions: a square, a
 * picture, a pointer and sparkles. setState() records one of three states, sets a matching
 * accessible name and repaints through updateIcons(). A theme change re-runs updateIcons(), which
 * reads the palette again, so the tints follow the current text colour. The stack ignores the
 * mouse, so clicks and drags reach the widget beneath it.
 */
#include "mainwindow/MainIconStack.h"

#include "controls/AccessibleControls.h"
#include "controls/ArtworkResources.h"
#include "controls/SvgImageView.h"

MainIconStack::MainIconStack(QWidget* parent)
    : NSThemedView(parent)
    , m_squareImageView(new SvgImageView(this))
    , m_pictureImageView(new SvgImageView(this))
    , m_sparklesImageView(new SvgImageView(this))
    , m_mouseImageView(new SvgImageView(this))
{
    // The artwork and the accessibility support are prepared before any image or accessible name
    // is set below.
    ArtworkResources::ensureLoaded();
    AccessibleControls::install();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The child geometries below are in absolute pixels, so the stack keeps one fixed size.
    setFixedSize(sizeHint());
    // Square centred at the bottom, the picture inside it, the pointer in the
    // picture's notch, the sparkles off the square's top-right corner.
    m_squareImageView->setGeometry(31, 22, 88, 88);
    m_pictureImageView->setGeometry(43, 40, 64, 52);
    m_mouseImageView->setGeometry(89, 76, 24, 28);
    m_sparklesImageView->setGeometry(108, 4, 32, 32);
    m_sparklesImageView->setImageName(ArtworkResources::image(QStringLiteral("sparkles")));
    m_sparklesImageView->setTemplate(true);
    m_mouseImageView->setImageName(ArtworkResources::image(QStringLiteral("mouse")));
    m_mouseImageView->setTemplate(true);
    // Called last, once every child exists, to set the pictures, tints and accessible name of the
    // starting state.
    setState(MainIconStackState::Inactive);
}

void MainIconStack::setState(MainIconStackState state)
{
    m_state = state;
    // What the picture shows, for those who cannot see it.
    switch (state) {
    case MainIconStackState::Draging:
        setAccessibleName(tr("Files over the window"));
        break;
    case MainIconStackState::Inactive:
        setAccessibleName(tr("Waiting for files"));
        break;
    case MainIconStackState::Success:
        setAccessibleName(tr("Files cleaned"));
        break;
    }
    updateIcons();
}

void MainIconStack::updateTheme()
{
    updateIcons();
}

void MainIconStack::updateIcons()
{
    // Read on every call, so a palette change shows up through updateTheme().
    const QColor text = palette().color(QPalette::WindowText);
    // A fixed colour, so the Inactive state keeps the same grey whatever the palette.
    const QColor gray(0x8e, 0x8e, 0x93);
    switch (m_state) {
    case MainIconStackState::Draging:
        m_mouseImageView->show();
        m_mouseImageView->setTint(text);
        m_pictureImageView->setImageName(ArtworkResources::image(QStringLiteral("mis_picture_with_mouse")));
        m_pictureImageView->setTemplate(true);
        m_pictureImageView->setTint(text);
        m_sparklesImageView->setTint(text);
        m_squareImageView->setImageName(ArtworkResources::image(QStringLiteral("mis_square")));
        m_squareImageView->setTemplate(false);
        m_squareImageView->setTint(text);
        break;
    case MainIconStackState::Inactive:
        m_mouseImageView->show();
        m_mouseImageView->setTint(gray);
        m_pictureImageView->setImageName(ArtworkResources::image(QStringLiteral("mis_picture_with_mouse")));
        m_pictureImageView->setTemplate(false);
        m_pictureImageView->setTint(gray);
        m_sparklesImageView->setTint(gray);
        m_squareImageView->setImageName(ArtworkResources::image(QStringLiteral("mis_square")));
        m_squareImageView->setTemplate(true);
        m_squareImageView->setTint(gray);
        break;
    case MainIconStackState::Success:
        // In Success the pointer is hidden and the picture without the pointer is shown; the other
        // states show the pointer again.
        m_mouseImageView->hide();
        m_pictureImageView->setImageName(ArtworkResources::image(QStringLiteral("mis_picture")));
        m_sparklesImageView->setTint(text);
        m_squareImageView->setImageName(ArtworkResources::image(QStringLiteral("mis_square")));
        m_squareImageView->setTemplate(true);
        m_squareImageView->setTint(text);
        break;
    }
}
