#include "app/ApplicationWiring.h"

#include "app/InstanceServer.h"
#include "app/LaunchCommand.h"
#include "app/LaunchRequest.h"
#include "app/Translations.h"
#include "controls/BuildInfo.h"
#include "controls/ContrastStyle.h"
#include "engine/Settings.h"
#include "logwindow/LoggingWindowController.h"
#include "mainwindow/DragDropView.h"
#include "mainwindow/DrapDropViewController.h"
#include "mainwindow/MainWindow.h"
#include "settings/SettingsDetailViewController.h"
#include "settings/SettingsWindow.h"
#include "updates/UpdateManager.h"
#include "updates/UpdatingViewController.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPointer>

#include <memory>

void ApplicationWiring::configure(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Nixora"));
    QApplication::setOrganizationName(QStringLiteral("Nixora"));
    QApplication::setApplicationVersion(Settings::appVersion());
    // Matches the desktop entry's name, so the shell groups our windows under it.
    QApplication::setDesktopFileName(QStringLiteral("app.nixora.Nixora"));
    Translations::install(app);
    QApplication::setStyle(new ContrastStyle);
    QApplication::setWindowIcon(UpdatingViewController::applicationIcon());
    Settings::setDomain(Settings::applicationDomain());
    app.setQuitOnLastWindowClosed(true);
}

ApplicationWiring::Windows ApplicationWiring::makeWindows(AppDelegate& delegate)
{
    // Lives until run() ends, so that quitting can wait for the file being cleaned.
    auto* window = new MainWindow;
    DrapDropViewController* controller = window->controller();

    // The menu bar owns Open and Preferences; the window's own copies of those
    // shortcuts would make both ambiguous, and one open dialog is enough.
    for (QAction* action : window->actions()) {
        if (action->shortcut() == QKeySequence(QKeySequence::Open)
            || action->shortcut() == QKeySequence(QKeySequence::Preferences))
            action->setShortcut(QKeySequence());
    }
    QObject::disconnect(window->dragDropView(), &DragDropView::openFilesRequested, window, nullptr);
    QObject::connect(window->dragDropView(), &DragDropView::openFilesRequested, &delegate,
                     &AppDelegate::openFilesAction);

    QObject::connect(controller, &DrapDropViewController::showActivityLogRequested, window,
                     [] { LoggingWindowController::showShared(); });
    QObject::connect(controller, &DrapDropViewController::showSettingsRequested, window,
                     [] { SettingsWindow::showShared(); });
    SettingsDetailViewController::applyUpdateOption = [] { UpdateManager::shared().applyUpdateOption(); };
    delegate.setBuildTag(BuildInfo::buildTag());

    Windows windows;
    windows.mainWindow = window;
    windows.openExternalFiles = [window = QPointer<MainWindow>(window)](const QList<QUrl>& files, bool autoStart) {
        if (window)
            window->controller()->openExternalFiles(files, autoStart);
    };
    windows.showSettings = [] { SettingsWindow::showShared(); };
    windows.showActivityLog = [] { LoggingWindowController::showShared(); };
    windows.showAbout = [window = QPointer<MainWindow>(window)] {
        if (window)
            window->showAbout();
    };
    return windows;
}

int ApplicationWiring::run(QApplication& app, const QStringList& arguments)
{
    const LaunchRequest request = LaunchRequest::parse(arguments, QDir::currentPath());
    if (request.command != LaunchRequest::Command::None)
        return LaunchCommand::run(request.command);
    const QString socket = InstanceServer::defaultSocketPath();
    if (InstanceClient::handOver(request, socket))
        return 0;

    AppDelegate delegate;
    auto server = std::make_unique<InstanceServer>();
    // Without the channel this start still works; later starts open their own window.
    server->listen(socket);

    const Windows windows = makeWindows(delegate);
    delegate.setMainWindow(windows.mainWindow, windows.openExternalFiles);
    delegate.setSettingsOpener(windows.showSettings);
    delegate.setActivityLogOpener(windows.showActivityLog);
    delegate.setAboutOpener(windows.showAbout);

    delegate.applicationDidFinishLaunching(request);
    windows.mainWindow->show();
    if (!request.files.isEmpty())
        delegate.handleRequest(request);

    QObject::connect(server.get(), &InstanceServer::requestReceived, &delegate, [&delegate](const LaunchRequest& next) {
        if (next.files.isEmpty()) {
            delegate.applicationShouldHandleReopen(false);
            if (QMainWindow* window = delegate.mainWindow()) {
                window->raise();
                window->activateWindow();
            }
            return;
        }
        delegate.handleRequest(next);
    });
    const int status = app.exec();
    // Quitting during a run: the file being cleaned is finished, the rest left as they are.
    if (auto* window = qobject_cast<MainWindow*>(windows.mainWindow)) {
        window->controller()->cancelRunAndWait();
        delete window;
    }
    // The updated version takes over the single-instance channel, so this one lets go of it first.
    server.reset();
    UpdateManager::shared().relaunchIfRequested();
    return status;
}
