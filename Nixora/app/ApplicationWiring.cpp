#include "app/ApplicationWiring.h"

#include "app/InstanceServer.h"
#include "app/LaunchRequest.h"
#include "engine/Settings.h"
#include "updates/UpdatingViewController.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>

void ApplicationWiring::configure(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Nixora"));
    QApplication::setOrganizationName(QStringLiteral("Nixora"));
    QApplication::setApplicationVersion(Settings::appVersion());
    // Matches the desktop entry's name, so the shell groups our windows under it.
    QApplication::setDesktopFileName(QStringLiteral("app.nixora.Nixora"));
    QApplication::setWindowIcon(UpdatingViewController::applicationIcon());
    Settings::setDomain(Settings::applicationDomain());
    app.setQuitOnLastWindowClosed(true);
}

ApplicationWiring::Windows ApplicationWiring::makeWindows(AppDelegate& delegate)
{
    Q_UNUSED(delegate);
    // Stand-in until the main window is wired here: a MainWindow, its
    // controller's openExternalFiles, SettingsWindow::showShared,
    // LoggingWindowController::showShared and the About window.
    auto* window = new QMainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Nixora"));
    auto* label = new QLabel(QObject::tr("Drop files here"), window);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumSize(480, 360);
    window->setCentralWidget(label);
    Windows windows;
    windows.mainWindow = window;
    windows.openExternalFiles = [](const QList<QUrl>&, bool) {};
    return windows;
}

int ApplicationWiring::run(QApplication& app)
{
    const LaunchRequest request = LaunchRequest::parse(app.arguments().mid(1), QDir::currentPath());
    const QString socket = InstanceServer::defaultSocketPath();
    if (InstanceClient::handOver(request, socket))
        return 0;

    AppDelegate delegate;
    InstanceServer server;
    // Without the channel this start still works; later starts open their own window.
    server.listen(socket);

    const Windows windows = makeWindows(delegate);
    delegate.setMainWindow(windows.mainWindow, windows.openExternalFiles);
    delegate.setSettingsOpener(windows.showSettings);
    delegate.setActivityLogOpener(windows.showActivityLog);
    delegate.setAboutOpener(windows.showAbout);

    delegate.applicationDidFinishLaunching(request);
    windows.mainWindow->show();
    if (!request.files.isEmpty())
        delegate.handleRequest(request);

    QObject::connect(&server, &InstanceServer::requestReceived, &delegate, [&delegate](const LaunchRequest& next) {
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
    return app.exec();
}
