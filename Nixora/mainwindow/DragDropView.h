#pragma once

#include "controls/NSThemedView.h"

#include <QList>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <optional>

class DragDropViewDelegate;
class GradientCircularProgress;
class GradientCircularProgressView;
class MainIconStack;
class QLabel;
class QMimeData;
class RoundedButton;
class SvgImageView;

// The main window's drop area. Hands the files FileIntake takes from a drop
// (or from outside the window) to its delegate; shows the application's state
// through a title, a status line, the icon stack and the progress ring. The
// texts after a hand-over are the delegate's to set. Cleans nothing itself.
// Main thread only.
//
// Drops are taken while acceptDrops() is on; the controller turns it off for
// the length of a run. A click or Enter/Space asks for the open-files dialog
// (openFilesRequested), except a click on the status line while it shows
// the support address, which opens the mail link.
class DragDropView : public NSThemedView
{
    Q_OBJECT

public:
    static QString defaultTitle();
    static QString defaultStatus();
    static QString unsupportedDragStatus();
    static QString unsupportedFilesStatus(int count);

    explicit DragDropView(QWidget* parent = nullptr);

    void setDelegate(DragDropViewDelegate* delegate) { m_delegate = delegate; }
    DragDropViewDelegate* delegate() const { return m_delegate; }

    QLabel* titleText() const { return m_titleText; }
    QLabel* statusText() const { return m_statusText; }
    MainIconStack* iconStack() const { return m_iconStack; }
    SvgImageView* mainFrameImageView() const { return m_mainFrameImageView; }
    RoundedButton* openActivityLogButton() const { return m_openActivityLogButton; }
    QLabel* dragFilesToStartOver() const { return m_dragFilesToStartOver; }
    GradientCircularProgress* progress() const { return m_progress; }
    GradientCircularProgressView* circularProgress() const { return m_circularProgress; }
    bool isSuccess() const { return m_isSuccess; }
    bool isRestorationPending() const { return m_delayTimer.isActive(); }
    // The status line as plain text, whatever its formatting.
    QString status() const { return m_status; }
    bool isReadyToWipe() const { return m_readyToWipe; }

    // The local files of a drag, or none when anything in it is not a local file.
    static std::optional<QList<QUrl>> fileUrls(const QMimeData* mimeData);

    // The title and status line; the first `highlight` in `status` is
    // underlined in the highlight colour, the support address is a mail link.
    void setStatus(bool readyToWipe, const QString& title, const QString& status, const QString& highlight = QString());

    // Drag-and-drop destination: answers whether the drop was taken in.
    Qt::DropAction draggingEntered(const QMimeData* mimeData);
    void draggingExited();
    bool performDragOperation(const QMimeData* mimeData);

    // Files from outside the window: expanded and filtered like a drop.
    bool openFiles(const QList<QUrl>& files);

    void showProgress();
    void updateProgress(int current, int total);
    void hideProgress(bool success);
    int progressCurrent() const { return m_progressCurrent; }
    int progressTotal() const { return m_progressTotal; }

    QSize sizeHint() const override;

signals:
    void openFilesRequested();
    // Every title and status the view is given, in order.
    void statusChanged(const QString& title, const QString& status);

public slots:
    void clicked(const QPoint& position);
    void emailClicked();
    void restoreStatus();
    void activityLogClicked();

protected:
    void updateTheme() override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // What a drop and files from outside share: FileIntake decides which
    // files count, the delegate gets them and sets the texts.
    bool takeFiles(const QList<QUrl>& urls, bool dropped);
    // What a drag over the view says; the title and highlight stay.
    void setStatusLine(const QString& text);
    void setFrameImage(bool dragging);
    void setLayerHighlighted(bool highlighted);
    void applyStatusPalette();

    QLabel* m_statusText;
    MainIconStack* m_iconStack;
    SvgImageView* m_mainFrameImageView;
    QLabel* m_titleText;
    RoundedButton* m_openActivityLogButton;
    QLabel* m_dragFilesToStartOver;
    DragDropViewDelegate* m_delegate = nullptr;
    GradientCircularProgress* m_progress;
    GradientCircularProgressView* m_circularProgress;
    bool m_isSuccess = false;
    QTimer m_delayTimer;

    QString m_status;
    bool m_readyToWipe = false;
    bool m_statusHasLink = false;
    bool m_keyboardFocus = false;
    int m_progressCurrent = 0;
    int m_progressTotal = 0;
};
