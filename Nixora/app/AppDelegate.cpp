/*
 * Coordinates the application's start and every route by which files reach the main window.
 * applicationDidFinishLaunching sets up updates and file logging, creates the context-menu
 * provider and records in Settings whether the file manager's action started the program. It then
 * asks D-Bus for a notification server and logs the supported image types. Files from a start, a
 * second start, the context-menu action or either open dialog all end in deliverToMainWindow,
 * which shows and raises the window and passes them on with auto-start on. setMainWindow must come
 * first: until then deliveries are dropped and no menus exist.
 */
#include "app/AppDelegate.h"

#include "app/AppLinks.h"
#include "app/ContextMenuServiceProvider.h"
#include "app/RSOpenPanel.h"
#include "app/SupportedImageTypes.h"
#include "diagnostics/Logger.h"
#include "engine/FileLogger.h"
#include "engine/Settings.h"
#include "platform/ImageTypes.h"
#include "updates/SoftwareUpdater.h"
#include "updates/UpdateManager.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

// How long the D-Bus query for the notification server may take; past this the pending call ends
// in an error and notifications are reported as denied.
constexpr int kNotificationTimeoutMs = 5000;

// Made on first use, after the launch sequence has chosen the handlers.
Logger& logger()
{
    static Logger instance(QStringLiteral("AppDelegate"));
    return instance;
}

} // namespace

// Link actions work without setUrlOpener because the opener starts as a forwarder to
// QDesktopServices.
AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
    , m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    // Quitting runs the beta-feedback check in applicationShouldTerminate as the event loop ends.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationShouldTerminate);
}

AppDelegate::~AppDelegate()
{
    // The QPointer turns null once the dialog has deleted itself on close, so only a dialog still
    // open is deleted here and no dialog is deleted twice.
    if (m_openFilesPanel)
        delete m_openFilesPanel.data();
}

void AppDelegate::setMainWindow(QMainWindow* window, OpenExternalFiles openExternalFiles)
{
    m_mainWindow = window;
    // A null window leaves deliverToMainWindow returning false; menus are built only when a real
    // window is given.
    m_openExternalFiles = std::move(openExternalFiles);
    if (window)
        buildMenus(window->menuBar());
}

void AppDelegate::applicationDidFinishLaunching(const LaunchRequest& request)
{
    // Uses the manager given to setUpdateManager before launch, otherwise the shared one.
    updateManager().setUp();

    FileLogger::bootstrap();

    // fileURL() is optional; with no log file the line reads "none".
    const auto& logFile = FileLogger::shared().fileURL();
    logger().info(QStringLiteral("-> Log File location: ") + (logFile ? *logFile : QStringLiteral("none")));

    // Created at launch so the provider exists before any request arrives; handleRequest would
    // otherwise create it on first use.
    ensureServicesProvider();

    const bool isDefaultLaunch = !request.fromContextMenu;
    logger().info(QStringLiteral("-> Launched with userInfo [isDefaultLaunch: ")
                  + (isDefaultLaunch ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(']'));
    if (!isDefaultLaunch)
        logger().info(QStringLiteral("-> Launched from context menu service."));
    // Kept in Settings for code that reads it later; false for a plain start.
    Settings::shared().isLaunchedFromContextMenu = !isDefaultLaunch;

    // The answer comes later through notificationsChecked; launch does not wait for it.
    requestNotificationPermission();
    printSupportedFileTypes();
}

ContextMenuServiceProvider* AppDelegate::ensureServicesProvider()
{
    if (!m_servicesProvider) {
        m_servicesProvider = new ContextMenuServiceProvider(
            [this](const QList<QUrl>& files) { deliverToMainWindow(files); }, this);
    }
    return m_servicesProvider;
}

void AppDelegate::requestNotificationPermission()
{
    // Shared by both outcomes: an empty error means allowed, any message means denied, and the
    // signal carries the same verdict.
    auto report = [this](const QString& error) {
        if (!error.isEmpty())
            logger().info(QStringLiteral("-> Request notifications permission Error ") + error);
        logger().info(error.isEmpty() ? QStringLiteral("-> Notifications allowed")
                                      : QStringLiteral("-> Notifications denied"));
        Q_EMIT notificationsChecked(error.isEmpty());
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Reported on the next event-loop pass, so notificationsChecked arrives after this call
        // returns, as it does on the D-Bus path.
        QTimer::singleShot(0, this, [report] { report(QStringLiteral("No session bus.")); });
        return;
    }
    // Permission on the desktop means a notification server answers.
    const QDBusMessage call = QDBusMessage::createMethodCall(notificationService,
                                                             QStringLiteral("/org/freedesktop/Notifications"),
                                                             notificationService,
                                                             QStringLiteral("GetServerInformation"));
    // The watcher is parented to the delegate, so it is freed with the delegate if no reply comes;
    // otherwise the finished handler frees it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kNotificationTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [report](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        // GetServerInformation answers with four strings; only whether the call failed matters
        // here, and a timeout counts as a failure.
        const QDBusPendingReply<QString, QString, QString, QString> reply = *done;
        report(reply.isError() ? reply.error().message() : QString());
    });
}

void AppDelegate::printSupportedFileTypes()
{
    logger().info(QStringLiteral("-> Supported SOURCE: ")
                  + SupportedImageTypes::bracketList(ImageTypes::readableExtensions()));
    logger().info(QStringLiteral("-> Supported DEST: ")
                  + SupportedImageTypes::bracketList(ImageTypes::writableExtensions()));
}

void AppDelegate::handleRequest(const LaunchRequest& request)
{
    // The file manager's action: paths become file URLs and go through the provider, which skips
    // the allowAppIcon check that openFiles applies.
    if (request.fromContextMenu) {
        QList<QUrl> urls;
        for (const QString& path : request.files)
            urls.append(QUrl::fromLocalFile(path));
        ensureServicesProvider()->clearEXIFForSelectedFilesService(urls);
        return;
    }
    // Any other start goes through openFiles, which may drop the files.
    openFiles(request.files);
}

void AppDelegate::openFiles(const QStringList& paths)
{
    // With allowAppIcon off, files from a plain start or a second start are ignored entirely; only
    // the context-menu path gets past this.
    if (!Settings::shared().allowAppIcon)
        return;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    // With nothing to deliver, the window is left as it is rather than raised.
    if (urls.isEmpty())
        return;
    deliverToMainWindow(urls);
}

bool AppDelegate::deliverToMainWindow(const QList<QUrl>& files)
{
    // Both are set by setMainWindow; the QPointer also turns null if the window was destroyed, and
    // then the files are discarded and false is returned.
    if (!m_mainWindow || !m_openExternalFiles)
        return false;
    // Shown and un-minimized before raise and activate, since a hidden or minimized window cannot
    // come forward.
    if (!m_mainWindow->isVisible())
        m_mainWindow->show();
    if (m_mainWindow->isMinimized())
        m_mainWindow->showNormal();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
    // true for autoStartWiping: files arriving from outside start processing at once.
    m_openExternalFiles(files, true);
    return true;
}

QWidget* AppDelegate::frontmostWindow() const
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // Without a focused window (a dialog just closed, or no window manager):
    // the main window counts as frontmost when it is the only one shown.
    QWidget* only = nullptr;
    // Example: the main window plus a visible settings window gives two candidates and so nullptr;
    // the main window alone is returned. Tooltips and popups are not counted as windows.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || widget->windowType() == Qt::ToolTip || widget->windowType() == Qt::Popup)
            continue;
        if (only)
            return nullptr;
        only = widget;
    }
    return only;
}

void AppDelegate::openURLsInMainWindow(const QList<QUrl>& files)
{
    // The files were chosen on purpose: whichever window is in front when
    // the dialog returns (the log, the settings), they go to the main window.
    deliverToMainWindow(files);
}

// With visible windows nothing is done and false is returned; otherwise the main window, if any,
// is shown and the result is true even when there is none.
bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (hasVisibleWindows)
        return false;
    if (m_mainWindow)
        m_mainWindow->show();
    return true;
}

void AppDelegate::openFilesAction()
{
    // Only one open-files dialog at a time: a second request brings the existing one forward.
    if (m_openFilesPanel) {
        m_openFilesPanel->show();
        m_openFilesPanel->raise();
        m_openFilesPanel->activateWindow();
        return;
    }
    // Parented to the main window and started with open(), so this returns at once and the result
    // arrives through finished.
    auto* panel = new QFileDialog(m_mainWindow, tr("Open Files"), QDir::homePath());
    panel->setObjectName(QStringLiteral("openFilesPanel"));
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    m_openFilesPanel = panel;
    connect(panel, &QFileDialog::finished, this, [this, panel](int result) {
        // Cleared before the files are delivered, so a request made after this point builds a new
        // dialog instead of raising the finished one.
        m_openFilesPanel = nullptr;
        if (result == QDialog::Accepted)
            openURLsInMainWindow(panel->selectedUrls());
    });
    panel->open();
}

void AppDelegate::openFolder()
{
    // Unlike Open Files, each call makes a new folder dialog; it is not tracked and deletes itself
    // on close.
    auto* panel = new RSOpenPanel(m_mainWindow);
    panel->setObjectName(QStringLiteral("openFolderPanel"));
    panel->setDirectory(QDir::homePath());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAddFilesRecursively(true);
    connect(panel, &QFileDialog::finished, this, [this, panel](int result) {
        // Only the first selected folder is used.
        if (result != QDialog::Accepted || panel->selectedFiles().isEmpty())
            return;
        // contents() expands the folder into file URLs, going into subfolders as the panel's flag
        // says; an empty optional delivers nothing.
        const auto files = RSOpenPanel::contents(panel->selectedFiles().constFirst(), panel->addFilesRecursively());
        if (files)
            openURLsInMainWindow(*files);
    });
    panel->open();
    // Emitted after open(), so receivers get a panel that is already showing.
    Q_EMIT folderPanelOpened(panel);
}

void AppDelegate::showPreferences()
{
    // Preferences open only when the main window is frontmost by frontmostWindow's rule; with
    // another window in front, or no opener set, the action does nothing.
    if (m_showSettings && m_mainWindow && frontmostWindow() == m_mainWindow.data())
        m_showSettings();
}

void AppDelegate::checkForUpdatesNow()
{
    // updaterController() may be null, and then the manual check does nothing.
    if (SoftwareUpdater* updater = updateManager().updaterController())
        updater->checkForUpdates();
}

void AppDelegate::showHelp()
{
    openUrl(AppLinks::support());
}

void AppDelegate::showUserGuide()
{
    openUrl(AppLinks::userGuide());
}

void AppDelegate::showChecklist()
{
    openUrl(AppLinks::checklist());
}

UpdateManager& AppDelegate::updateManager() const
{
    // The manager is held as a raw pointer, so one given to setUpdateManager must outlive the
    // delegate.
    return m_updateManager ? *m_updateManager : UpdateManager::shared();
}

void AppDelegate::openUrl(const QUrl& url)
{
    // An empty opener makes every link action do nothing.
    if (m_openUrl)
        m_openUrl(url);
}

void AppDelegate::applicationShouldTerminate()
{
    // Quitting opens the feedback page only when beta feedback is on; the page is tagged with the
    // version and m_buildTag.
    if (updateManager().betaFeedback())
        openUrl(AppLinks::betaFeedback(Settings::appVersion(), m_buildTag));
}

void AppDelegate::buildMenus(QMenuBar* menuBar)
{
    // The object names let other code find menus and actions by name.
    QMenu* file = menuBar->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    QAction* open = file->addAction(tr("&Open Files…"), this, &AppDelegate::openFilesAction);
    open->setShortcut(QKeySequence::Open);
    open->setObjectName(QStringLiteral("openFilesAction"));
    QAction* folder = file->addAction(tr("Open &Folder…"), this, &AppDelegate::openFolder);
    // Ctrl+Shift+O sits beside Ctrl+O, which the Open Files action takes.
    folder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    folder->setObjectName(QStringLiteral("openFolderAction"));
    file->addSeparator();
    // Queued, so quit() runs after the menu has finished handling the trigger instead of inside
    // it.
    QAction* quit = file->addAction(tr("&Quit"), qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Menu roles let platforms that move Quit, Preferences and About into an application menu
    // place them there; elsewhere they stay where they were added.
    quit->setMenuRole(QAction::QuitRole);
    quit->setObjectName(QStringLiteral("quitAction"));

    QMenu* edit = menuBar->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    QAction* preferences = edit->addAction(tr("&Preferences…"), this, &AppDelegate::showPreferences);
    preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    preferences->setMenuRole(QAction::PreferencesRole);
    preferences->setObjectName(QStringLiteral("preferencesAction"));

    QMenu* window = menuBar->addMenu(tr("&Window"));
    window->setObjectName(QStringLiteral("windowMenu"));
    // The callback is checked when the action fires, so an opener set after buildMenus still takes
    // effect; About works the same way.
    QAction* log = window->addAction(tr("&Activity Log"), this, [this] {
        if (m_showActivityLog)
            m_showActivityLog();
    });
    log->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    log->setObjectName(QStringLiteral("activityLogAction"));

    QMenu* help = menuBar->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction* helpAction = help->addAction(tr("Nixora &Help"), this, &AppDelegate::showHelp);
    helpAction->setShortcut(QKeySequence::HelpContents);
    help->addAction(tr("&User Guide"), this, &AppDelegate::showUserGuide);
    help->addAction(tr("Privacy &Checklist"), this, &AppDelegate::showChecklist);
    help->addSeparator();
    QAction* updates = help->addAction(tr("Check for &Updates…"), this, &AppDelegate::checkForUpdatesNow);
    updates->setObjectName(QStringLiteral("checkForUpdatesAction"));
    help->addSeparator();
    QAction* about = help->addAction(tr("&About Nixora"), this, [this] {
        if (m_showAbout)
            m_showAbout();
    });
    about->setMenuRole(QAction::AboutRole);
}
