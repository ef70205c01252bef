/*
 * Builds the About window as a fixed-size dialog: icon, bold name, version, build tag, tagline and
 * rights notice stacked and centred above two buttons. The Acknowledgements button only emits
 * showAcknowledgementsRequested; opening that window is left to whatever connects the signal.
 * Close and Escape both go through closeWindow. Because the widget does not delete itself on
 * close, the same instance can be shown again.
 */
#include "controls/AboutViewController.h"

#include "controls/Appearance.h"
#include "controls/ArtworkResources.h"
#include "controls/BuildInfo.h"
#include "controls/RoundedButton.h"
#include "engine/Settings.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

QPixmap appIcon(int side, qreal ratio)
{
    // Uses the application's window icon when it has at least one size; otherwise it draws the
    // bundled app_icon artwork.
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull() && !icon.availableSizes().isEmpty())
        return icon.pixmap(QSize(side, side), ratio);
    // The image is side × ratio pixels: 96 at ratio 2 gives 192×192, and setDevicePixelRatio makes
    // it draw at 96 logical pixels.
    QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(ArtworkResources::image(QStringLiteral("app_icon")));
    QPainter painter(&image);
    // render() without a target rectangle fills the whole paint device, so the SVG is scaled to
    // the image.
    renderer.render(&painter);
    painter.end();
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(image);
}

} // namespace

AboutViewController::AboutViewController(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_versionLabel(new QLabel(this))
    , m_copyrightLabel(new QLabel(this))
    , m_releasedDateLabel(new QLabel(this))
    , m_appIconImageView(new QLabel(this))
{
    // Must run before appIcon, which may read app_icon from these resources.
    ArtworkResources::ensureLoaded();
    setWindowTitle(tr("About Nixora"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    constexpr int iconSide = 96;
    // Uses the ratio at construction time; moving later to a screen with another ratio does not
    // redraw the icon.
    m_appIconImageView->setPixmap(appIcon(iconSide, devicePixelRatioF()));
    m_appIconImageView->setFixedSize(iconSide, iconSide);
    m_appIconImageView->setAccessibleName(tr("Nixora icon"));

    auto* name = new QLabel(QStringLiteral("Nixora"), this);
    QFont nameFont = name->font();
    nameFont.setPixelSize(22);
    nameFont.setBold(true);
    name->setFont(nameFont);

    m_versionLabel->setText(QStringLiteral("v") + Settings::appVersion());
    m_versionLabel->setAccessibleName(tr("Version"));
    m_releasedDateLabel->setText(BuildInfo::buildTag());
    m_releasedDateLabel->setAccessibleName(tr("Build"));
    // Takes the current year at construction, not the year of the build.
    m_copyrightLabel->setText(rightsNotice(QDate::currentDate().year()));
    m_copyrightLabel->setAccessibleName(tr("Copyright"));
    m_copyrightLabel->setWordWrap(true);

    auto* tagline = new QLabel(tr("Removes private metadata from photos and documents before you share them."), this);
    tagline->setWordWrap(true);

    // Every text label is centred and can be selected with the mouse.
    for (QLabel* label : {name, m_versionLabel, m_releasedDateLabel, m_copyrightLabel, tagline}) {
        label->setAlignment(Qt::AlignHCenter);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // Only the window text colour changes, and only the build tag and the notice use it, at the
    // reduced alpha from Appearance.
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, Appearance::secondaryTextColor(this));
    for (QLabel* label : {m_releasedDateLabel, m_copyrightLabel})
        label->setPalette(secondary);

    auto* ackButton = new RoundedButton(tr("Acknowledgements"), this);
    ackButton->setAccessibleName(tr("Acknowledgements"));
    // Signal-to-signal connection: the click is passed straight on as
    // showAcknowledgementsRequested.
    connect(ackButton, &QPushButton::clicked, this, &AboutViewController::showAcknowledgementsRequested);
    auto* closeButton = new RoundedButton(tr("Close"), this);
    closeButton->setGradient(true);
    // As the default button, Close is triggered by Enter.
    closeButton->setDefault(true);
    closeButton->setAccessibleName(tr("Close"));
    connect(closeButton, &QPushButton::clicked, this, &AboutViewController::closeWindow);
    auto* escape = new QShortcut(QKeySequence::Cancel, this);
    connect(escape, &QShortcut::activated, this, &AboutViewController::closeWindow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    buttons->addWidget(ackButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 24);
    layout->setSpacing(6);
    layout->addWidget(m_appIconImageView, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(name);
    layout->addWidget(m_versionLabel);
    layout->addWidget(m_releasedDateLabel);
    layout->addSpacing(10);
    layout->addWidget(tagline);
    layout->addSpacing(4);
    layout->addWidget(m_copyrightLabel);
    layout->addSpacing(16);
    layout->addLayout(buttons);
    setFixedWidth(360);
    // The height is locked to the layout's size hint, so together with the fixed width the window
    // cannot be resized.
    setFixedHeight(sizeHint().height());
}

QString AboutViewController::rightsNotice(int year)
{
    return QStringLiteral("Copyright © ") + QString::number(year) + QStringLiteral(" The Nixora Authors");
}

void AboutViewController::closeWindow()
{
    close();
}
