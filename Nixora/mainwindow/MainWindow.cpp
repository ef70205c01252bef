/*
 * Builds the fixed-size main window around a drop view and its controller, and provides the
 * dialogs the window opens. The constructor places the view, creates the controller over it, and
 * routes the view's open request, the Open, Close and Settings shortcuts to this window or to the
 * controller. Files picked in the open dialog go to the controller's openExternalFiles. The About,
 * Acknowledgements and open-files windows are held in QPointer fields, so each is created at most
 * once while it stays open.
 */
#include "mainwindow/MainWindow.h"

#include "controls/AboutViewController.h"
#include "controls/AckViewController.h"
#include "controls/ArtworkResources.h"
#include "mainwindow/DragDropView.h"
#include "mainwindow/DrapDropViewController.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_dragDropView(new DragDropView)
    , m_controller(nullptr)
{
    // Artwork has to be loaded before the fallback window icon is looked up below.
    ArtworkResources::ensureLoaded();
    setWindowTitle(QStringLiteral("Nixora"));
    // An icon set on the application wins; the bundled one is only a fallback.
    if (QApplication::windowIcon().isNull())
        setWindowIcon(QIcon(ArtworkResources::image(QStringLiteral("app_icon"))));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(m_dragDropView);
    setCentralWidget(central);
    // The controller is created once the view sits in the layout, and is parented to the window,
    // which owns it.
    m_controller = new DrapDropViewController(m_dragDropView, nullptr, this);
    // Activating the layout first makes sizeHint include the drop view plus the 14-pixel margins,
    // so the window is locked to exactly that size.
    layout->activate();
    setFixedSize(central->sizeHint());

    connect(m_dragDropView, &DragDropView::openFilesRequested, this, &MainWindow::showOpenFilesDialog);

    auto* open = new QAction(tr("Open Files…"), this);
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, &MainWindow::showOpenFilesDialog);
    auto* close = new QAction(tr("Close Window"), this);
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, m_controller, &DrapDropViewController::closeWindow);
    auto* settings = new QAction(tr("Settings…"), this);
    settings->setShortcut(QKeySequence::Preferences);
    connect(settings, &QAction::triggered, m_controller, &DrapDropViewController::showSettingsRequested);
    // Actions added to the window keep their shortcuts active whenever this window is active, with
    // no menu needed.
    addActions({open, close, settings});
    m_dragDropView->setFocus();
}

MainWindow::~MainWindow() = default;

QList<QUrl> MainWindow::urlsFromArguments(const QStringList& arguments)
{
    QList<QUrl> urls;
    for (const QString& argument : arguments) {
        const QUrl url(argument);
        if (url.isLocalFile())
            urls << url;
        else
            urls << QUrl::fromLocalFile(QDir::current().absoluteFilePath(argument));
    }
    return urls;
}

void MainWindow::showOpenFilesDialog()
{
    // WA_DeleteOnClose deletes the dialog on close and the QPointer then reads null, so this
    // branch runs only while a dialog is still open.
    if (m_openFilesDialog) {
        m_openFilesDialog->raise();
        m_openFilesDialog->activateWindow();
        return;
    }
    auto* dialog = new QFileDialog(this, tr("Choose files to clean"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_openFilesDialog = dialog;
    connect(dialog, &QFileDialog::urlsSelected, this,
            [this](const QList<QUrl>& urls) { m_controller->openExternalFiles(urls, true); });
    // open() shows the dialog window-modal and returns at once; the selection arrives later
    // through urlsSelected.
    dialog->open();
}

void MainWindow::showAbout()
{
    // The signal is connected only when the window is created, so reopening it never adds a second
    // connection.
    if (!m_about) {
        m_about = new AboutViewController(this);
        m_about->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_about, &AboutViewController::showAcknowledgementsRequested, this, &MainWindow::showAcknowledgements);
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void MainWindow::showAcknowledgements()
{
    // Same reuse rule as showAbout: a live window is brought forward, and a closed one is built
    // again.
    if (!m_acknowledgements) {
        m_acknowledgements = new AckViewController(this);
        m_acknowledgements->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_acknowledgements->show();
    m_acknowledgements->raise();
    m_acknowledgements->activateWindow();
}
