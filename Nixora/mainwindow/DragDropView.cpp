/*
 * Shows a fixed 356×320 drop area that takes local files by drag, click or keyboard, filters them
 * through FileIntake and hands the accepted ones to its delegate. During a run it shows a progress
 * ring in place of the icon stack, and afterwards a success or idle icon. The title and status
 * labels are set through setStatus, which renders plain text, a highlighted file name or a mail
 * link for the support address, and emits statusChanged. After rejected drops a three-second timer
 * restores the default texts, and m_isSuccess, set only by hideProgress, decides how later drags
 * change the texts and icon.
 */
#include "mainwindow/DragDropView.h"

#include "controls/AccessibleControls.h"
#include "controls/Appearance.h"
#include "controls/ArtworkResources.h"
#include "controls/GradientCircularProgress.h"
#include "controls/GradientCircularProgressView.h"
#include "controls/RoundedButton.h"
#include "controls/SvgImageView.h"
#include "diagnostics/Logger.h"
#include "engine/FileIntake.h"
#include "mainwindow/DragDropViewDelegate.h"
#include "mainwindow/MainIconStack.h"
#include "mainwindow/SupportContact.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

const Logger& logger()
{
    // A function-local static, built on first use and shared by every view.
    static const Logger instance(QStringLiteral("MainUI"));
    return instance;
}

constexpr int viewWidth = 356;
constexpr int viewHeight = 320;
constexpr int frameInset = 8;
// titleTop anchors the vertical layout: the status starts 32 px below it and the ring ends ringGap
// above it.
constexpr int titleTop = 176;
constexpr int ringGap = 18;
constexpr int statusWidth = 300;
constexpr qreal cornerRadius = 6.0;

QString bracketList(const QList<QUrl>& urls)
{
    QStringList names;
    for (const QUrl& url : urls)
        names << QLatin1Char('"') + QFileInfo(url.toLocalFile()).fileName() + QLatin1Char('"');
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString unsupportedPrefix(int count)
{
    // Chooses singular or plural wording; the support address is appended by
    // unsupportedFilesStatus.
    return count == 1 ? DragDropView::tr(
               "This file is not supported at this time. If you have any questions please contact our support team at ")
                      : DragDropView::tr("These files are not supported at this time. If you have any questions please "
                                         "contact our support team at ");
}

} // namespace

QString DragDropView::defaultTitle()
{
    return tr("Drag and drop files");
}

QString DragDropView::defaultStatus()
{
    return tr("Nixora will remove metadata configured in Edit -> Preferences… -> Advanced Settings");
}

QString DragDropView::unsupportedDragStatus()
{
    return tr("Unsupported files");
}

QString DragDropView::unsupportedFilesStatus(int count)
{
    // A count of 3 gives the plural text followed by the address, which setStatus then turns into
    // a mail link because the address appears in the status.
    return unsupportedPrefix(count) + SupportContact::address();
}

DragDropView::DragDropView(QWidget* parent)
    : NSThemedView(parent)
    , m_statusText(new QLabel(this))
    , m_iconStack(new MainIconStack(this))
    , m_mainFrameImageView(new SvgImageView(this))
    , m_titleText(new QLabel(this))
    , m_openActivityLogButton(new RoundedButton(tr("Show Activity Log"), this))
    , m_dragFilesToStartOver(new QLabel(tr("Drop more files to start over"), this))
    , m_progress(new GradientCircularProgress(0.0, this))
    , m_circularProgress(new GradientCircularProgressView(m_progress, this))
{
    // Artwork and accessibility support are set up before any child is drawn.
    ArtworkResources::ensureLoaded();
    AccessibleControls::install();
    setFixedSize(viewWidth, viewHeight);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Drop files here"));
    setAccessibleDescription(tr("Drop images here or press Enter to choose files to clean"));
    setCursor(Qt::PointingHandCursor);

    // The frame image is inset 8 px on each side, which gives 340×304.
    m_mainFrameImageView->setGeometry(frameInset, frameInset, viewWidth - 2 * frameInset, viewHeight - 2 * frameInset);
    m_mainFrameImageView->setTemplate(true);
    // Lowering keeps the frame beneath the labels, icons and ring.
    m_mainFrameImageView->lower();
    setFrameImage(false);

    // The icon stack is centred horizontally, 40 px from the top.
    m_iconStack->move((viewWidth - m_iconStack->width()) / 2, 40);

    QFont titleFont = font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    m_titleText->setFont(titleFont);
    m_titleText->setAlignment(Qt::AlignCenter);
    m_titleText->setGeometry(16, titleTop, viewWidth - 32, 28);
    // A label is read by its text; the description says which one it is.
    m_titleText->setAccessibleDescription(tr("Title"));
    // The labels let clicks pass through so that mouseReleaseEvent on the view handles them.
    m_titleText->setAttribute(Qt::WA_TransparentForMouseEvents);

    QFont statusFont = font();
    statusFont.setPixelSize(13);
    m_statusText->setFont(statusFont);
    m_statusText->setWordWrap(true);
    m_statusText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The 300 px status block starts (356 - 300) / 2 = 28 px from the left and 208 px from the
    // top.
    m_statusText->setGeometry((viewWidth - statusWidth) / 2, titleTop + 32, statusWidth, 56);
    m_statusText->setAccessibleDescription(tr("Status"));
    // Clicks go to the view, which decides between the mail link and the open dialog.
    m_statusText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_statusText->setTextFormat(Qt::PlainText);
    // Keyboard users reach the mail link with Tab and open it with Enter.
    connect(m_statusText, &QLabel::linkActivated, this, &DragDropView::emailClicked);

    QFont hintFont = font();
    hintFont.setPixelSize(12);
    m_dragFilesToStartOver->setFont(hintFont);
    m_dragFilesToStartOver->setAlignment(Qt::AlignCenter);
    m_dragFilesToStartOver->setGeometry(16, 244, viewWidth - 32, 18);
    m_dragFilesToStartOver->setAccessibleDescription(tr("Hint"));
    m_dragFilesToStartOver->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragFilesToStartOver->hide();

    m_openActivityLogButton->setAccessibleName(tr("Show Activity Log"));
    const QSize buttonSize = m_openActivityLogButton->sizeHint();
    // The button is centred using its own size hint.
    m_openActivityLogButton->setGeometry((viewWidth - buttonSize.width()) / 2, 268, buttonSize.width(),
                                         buttonSize.height());
    m_openActivityLogButton->hide();
    connect(m_openActivityLogButton, &QPushButton::clicked, this, &DragDropView::activityLogClicked);

    // The ring is centred horizontally, with its bottom edge 18 px above the top of the title.
    m_circularProgress->move((viewWidth - GradientCircularProgressView::side) / 2,
                             titleTop - ringGap - GradientCircularProgressView::side);
    m_circularProgress->hide();

    m_delayTimer.setSingleShot(true);
    // Three seconds after a rejected drop, restoreStatus puts back the default title and status.
    m_delayTimer.setInterval(3000);
    connect(&m_delayTimer, &QTimer::timeout, this, &DragDropView::restoreStatus);

    setStatus(false, defaultTitle(), defaultStatus());
    updateTheme();
}

QSize DragDropView::sizeHint() const
{
    return {viewWidth, viewHeight};
}

void DragDropView::updateTheme()
{
    // The frame is tinted near-white in dark mode and near-black otherwise, because it is a
    // template image.
    m_mainFrameImageView->setTint(isDarkMode() ? QColor::fromRgbF(1, 1, 1, 0.84F) : QColor::fromRgbF(0, 0, 0, 0.74F));
    applyStatusPalette();
    // A link's colour is baked into its text: build it again for the new palette.
    if (m_statusHasLink)
        setStatus(m_readyToWipe, m_titleText->text(), m_status);
    update();
}

void DragDropView::applyStatusPalette()
{
    // The status and hint labels get the secondary text colour; highlight and link colours come
    // from the HTML that setStatus builds.
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, Appearance::secondaryTextColor(this));
    m_statusText->setPalette(secondary);
    m_dragFilesToStartOver->setPalette(secondary);
}

void DragDropView::setFrameImage(bool dragging)
{
    m_mainFrameImageView->setImageName(
        ArtworkResources::image(dragging ? QStringLiteral("main_frame") : QStringLiteral("main_frame_inactive")));
    m_mainFrameImageView->update();
}

void DragDropView::setLayerHighlighted(bool highlighted)
{
    // The flag both tints the background and is reused by setStatusLine, so the highlight is kept
    // when only the status changes.
    m_readyToWipe = highlighted;
    update();
}

void DragDropView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    QColor fill;
    // Ready to wipe fills with the highlight colour at 10% alpha; otherwise a faint white or black
    // fill is used, depending on the theme.
    if (m_readyToWipe) {
        fill = palette().color(QPalette::Highlight);
        fill.setAlphaF(0.1F);
    } else {
        fill = isDarkMode() ? QColor::fromRgbF(1, 1, 1, 0.04F) : QColor::fromRgbF(0, 0, 0, 0.05F);
    }
    painter.fillPath(shape, fill);
    // The ring is drawn only while the view has focus that came from the keyboard.
    if (hasFocus() && m_keyboardFocus) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.8F);
        painter.setPen(QPen(ring, 2.0));
        // The ring is inset by 1 px so that the 2 px pen is not clipped at the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    }
}

void DragDropView::setStatus(bool readyToWipe, const QString& title, const QString& status, const QString& highlight)
{
    m_status = status;
    // A status containing the support address becomes a mail link, unless a highlight is also
    // found.
    const qsizetype at = status.indexOf(SupportContact::address());
    m_statusHasLink = at >= 0;
    // An empty highlight turns highlighting off, and only the first occurrence in the status is
    // highlighted.
    const qsizetype highlightAt = highlight.isEmpty() ? -1 : status.indexOf(highlight);
    if (highlightAt >= 0) {
        // The highlight wins over the link: a status holding both shows the name highlighted and
        // the address as escaped plain text.
        m_statusHasLink = false;
        // Very long names are shortened in the middle so the line stays readable.
        const QString shown
            = QFontMetrics(m_statusText->font()).elidedText(highlight, Qt::ElideMiddle, statusWidth - 20);
        const QString colour = palette().color(QPalette::Highlight).name();
        m_statusText->setTextFormat(Qt::RichText);
        // The text around the highlight is escaped in parts: status "Cleaning photo.jpg now" with
        // highlight "photo.jpg" gives "Cleaning ", a coloured underlined span, then " now".
        m_statusText->setText(QStringLiteral("<div align=\"center\">") + status.left(highlightAt).toHtmlEscaped()
                              + QStringLiteral("<span style=\"color:") + colour
                              + QStringLiteral("; text-decoration: underline;\">") + shown.toHtmlEscaped()
                              + QStringLiteral("</span>") + status.mid(highlightAt + highlight.size()).toHtmlEscaped()
                              + QStringLiteral("</div>"));
    } else if (m_statusHasLink) {
        const QString accent = Appearance::accentColor(this).name();
        const QString address = SupportContact::address();
        m_statusText->setTextFormat(Qt::RichText);
        // The address is split out the same way and wrapped in an anchor to the mail link,
        // coloured with the accent colour.
        m_statusText->setText(status.left(at).toHtmlEscaped() + QStringLiteral("<a href=\"")
                              + SupportContact::mailLink().toString(QUrl::FullyEncoded).toHtmlEscaped()
                              + QStringLiteral("\" style=\"color:") + accent
                              + QStringLiteral("; text-decoration: underline;\">") + address.toHtmlEscaped()
                              + QStringLiteral("</a>") + status.mid(at + address.size()).toHtmlEscaped());
        // While the link is shown, the hint label's text is emptied.
        m_dragFilesToStartOver->setText(QString());
    } else {
        m_statusText->setTextFormat(Qt::PlainText);
        m_statusText->setText(status);
    }
    // The label takes keyboard link activation only while it has a link; otherwise it accepts no
    // interaction.
    m_statusText->setTextInteractionFlags(m_statusHasLink ? Qt::LinksAccessibleByKeyboard : Qt::NoTextInteraction);
    // Read out in full: the rich text may shorten a name or hide the address in a link.
    m_statusText->setAccessibleName(status);
    m_titleText->setText(title);
    // Also stores the ready-to-wipe flag and repaints the background.
    setLayerHighlighted(readyToWipe);
    emit statusChanged(title, status);
}

void DragDropView::setStatusLine(const QString& text)
{
    // Keeps the current title and highlight state and changes only the status.
    setStatus(m_readyToWipe, m_titleText->text(), text);
}

void DragDropView::restoreStatus()
{
    // Also clears the background highlight.
    setStatus(false, defaultTitle(), defaultStatus());
}

std::optional<QList<QUrl>> DragDropView::fileUrls(const QMimeData* mimeData)
{
    // Null mime data, or data without URLs, is not a file drag.
    if (!mimeData || !mimeData->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = mimeData->urls();
    for (const QUrl& url : urls) {
        // A single non-local URL rejects the whole drag, for example a file together with a web
        // link.
        if (!url.isLocalFile())
            return std::nullopt;
    }
    return urls;
}

Qt::DropAction DragDropView::draggingEntered(const QMimeData* mimeData)
{
    // A new drag cancels any pending restore left from an earlier rejection.
    m_delayTimer.stop();
    setLayerHighlighted(true);
    setFrameImage(true);
    m_iconStack->setState(MainIconStackState::Draging);

    const std::optional<QList<QUrl>> urls = fileUrls(mimeData);
    const qsizetype count = urls ? urls->size() : 0;
    // After a success the texts are left as they are, and only the drop action tells files apart
    // from other content.
    if (m_isSuccess)
        return count > 0 ? Qt::CopyAction : Qt::LinkAction;
    if (count > 0) {
        m_iconStack->setState(MainIconStackState::Draging);
        setStatusLine(defaultStatus());
        return Qt::CopyAction;
    }
    // A drag with no files shows "Unsupported files" and offers LinkAction.
    setStatusLine(unsupportedDragStatus());
    return Qt::LinkAction;
}

void DragDropView::draggingExited()
{
    // Leaving the area keeps the success texts after a run.
    if (!m_isSuccess)
        setStatusLine(defaultStatus());
    setLayerHighlighted(false);
    m_iconStack->setState(m_isSuccess ? MainIconStackState::Success : MainIconStackState::Inactive);
    setFrameImage(false);
}

bool DragDropView::performDragOperation(const QMimeData* mimeData)
{
    // A drop without files passes an empty list, so takeFiles still resets the view.
    return takeFiles(fileUrls(mimeData).value_or(QList<QUrl>()), true);
}

bool DragDropView::openFiles(const QList<QUrl>& files)
{
    return takeFiles(files, false);
}

bool DragDropView::takeFiles(const QList<QUrl>& urls, bool dropped)
{
    QStringList paths;
    for (const QUrl& url : urls)
        paths << url.toLocalFile();
    // Only intake.accepted reaches the delegate; intake.found is used below to build the rejected
    // list for drops.
    const FileIntake::Result intake = FileIntake::takeForMainWindow(paths);
    QList<QUrl> accepted;
    for (const QString& path : intake.accepted)
        accepted << QUrl::fromLocalFile(path);
    if (!accepted.isEmpty() && m_delegate) {
        m_delegate->performDragOpertaionForFiles(accepted, true);
        return true;
    }
    if (dropped)
        setFrameImage(false);
    // A run keeps its list and its texts.
    if (!m_delegate || m_delegate->resetPendingFiles() > 0)
        return false;
    if (dropped)
        m_iconStack->setState(MainIconStackState::Inactive);
    QList<QUrl> unsupported;
    // Only drops report their found files as unsupported, so openFiles with nothing accepted
    // passes an empty list.
    if (dropped) {
        for (const QString& path : intake.found)
            unsupported << QUrl::fromLocalFile(path);
    }
    // Called even with an empty list, so the delegate is told about every drop or open that had
    // nothing accepted.
    m_delegate->showRejectedFiles(unsupported);
    // With nothing to report, nothing is logged and no restore timer starts.
    if (unsupported.isEmpty())
        return false;
    logger().info(QStringLiteral("Files ") + bracketList(unsupported)
                  + QStringLiteral(" are not supported at this time. If you have any questions please contact our "
                                   "support team at ")
                  + SupportContact::address());
    // Starts the three-second countdown to the default texts.
    m_delayTimer.start();
    return false;
}

namespace {

// Files are copied in; anything else is taken in whatever way the source
// offers, so that its drop still reaches the view and resets it.
Qt::DropAction dropActionFor(Qt::DropAction wanted, const QDropEvent* event)
{
    // Copy is used when the source allows it; otherwise the source's own proposed action is taken.
    if (wanted == Qt::CopyAction && (event->possibleActions() & Qt::CopyAction))
        return Qt::CopyAction;
    return event->proposedAction();
}

} // namespace

void DragDropView::dragEnterEvent(QDragEnterEvent* event)
{
    // draggingEntered also updates the frame, icon and texts, while dragMoveEvent only works out
    // the action again.
    event->setDropAction(dropActionFor(draggingEntered(event->mimeData()), event));
    event->accept();
}

void DragDropView::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(dropActionFor(fileUrls(event->mimeData()) ? Qt::CopyAction : Qt::LinkAction, event));
    event->accept();
}

void DragDropView::dragLeaveEvent(QDragLeaveEvent* event)
{
    draggingExited();
    event->accept();
}

void DragDropView::dropEvent(QDropEvent* event)
{
    // An unaccepted drop is ignored, so the source sees that no drop happened.
    if (performDragOperation(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DragDropView::clicked(const QPoint& position)
{
    // The point is mapped into the label's coordinates: a click on the status label while it holds
    // the link opens mail, and any other click asks for the file dialog.
    const QPoint inStatus = m_statusText->mapFrom(this, position);
    if (m_statusHasLink && inStatus.x() >= 0 && inStatus.y() >= 0 && m_statusText->rect().contains(inStatus)) {
        emailClicked();
        return;
    }
    emit openFilesRequested();
}

void DragDropView::emailClicked()
{
    QDesktopServices::openUrl(SupportContact::mailLink());
}

void DragDropView::activityLogClicked()
{
    if (m_delegate)
        m_delegate->showActivityLog();
}

void DragDropView::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left-button release inside the view counts, so a press dragged out of the view does
    // not open the dialog.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        clicked(event->position().toPoint());
    NSThemedView::mouseReleaseEvent(event);
}

void DragDropView::keyPressEvent(QKeyEvent* event)
{
    // Return, Enter and Space open the file dialog, as a click does.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit openFilesRequested();
        event->accept();
        return;
    default:
        NSThemedView::keyPressEvent(event);
    }
}

void DragDropView::focusInEvent(QFocusEvent* event)
{
    // The ring marks keyboard focus only; a click or the window opening does not show it.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
        || event->reason() == Qt::ShortcutFocusReason;
    update();
    NSThemedView::focusInEvent(event);
}

void DragDropView::focusOutEvent(QFocusEvent* event)
{
    // A repaint removes the focus ring, because paintEvent checks hasFocus.
    update();
    NSThemedView::focusOutEvent(event);
}

void DragDropView::showProgress()
{
    // The ring restarts at 0 without animation, and the icon stack is hidden while the ring is
    // shown.
    m_circularProgress->show();
    m_progress->setValue(0.0, false);
    m_iconStack->hide();
    m_progressCurrent = 0;
    m_progressTotal = 0;
    update();
}

void DragDropView::updateProgress(int current, int total)
{
    QTextStream(stdout) << current << ':' << total << Qt::endl;
    m_progressCurrent = current;
    m_progressTotal = total;
    m_circularProgress->show();
    // 3 of 12 gives an animated 0.25; a total of 0 gives 0 instead of dividing by zero.
    m_progress->setValue(total > 0 ? static_cast<double>(current) / static_cast<double>(total) : 0.0, true);
    m_iconStack->hide();
    update();
}

void DragDropView::hideProgress(bool success)
{
    m_circularProgress->hide();
    m_iconStack->show();
    setFrameImage(false);
    // The success icon follows a successful run and the inactive icon any other end; m_isSuccess
    // records which one for the drag handlers.
    m_iconStack->setState(success ? MainIconStackState::Success : MainIconStackState::Inactive);
    m_isSuccess = success;
}
