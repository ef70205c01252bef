#pragma once

#include "app/LaunchRequest.h"

#include <QFileDialog>
#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class ContextMenuServiceProvider;
class QMenuBar;
class RSOpenPanel;
class UpdateManager;

// The application's first object: the launch sequence, files arriving from
// outside the main window (command line, a second start, the file manager's
// action, the open dialogs), the menu actions and quitting.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    using OpenExternalFiles = std::function<void(const QList<QUrl>& files, bool autoStartWiping)>;
    using Action = std::function<void()>;
    using UrlOpener = std::function<void(const QUrl&)>;

    static inline const QString notificationService = QStringLiteral("org.freedesktop.Notifications");

    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // The main window and its controller's entry for files; gets the menus.
    void setMainWindow(QMainWindow* window, OpenExternalFiles openExternalFiles);
    QMainWindow* mainWindow() const { return m_mainWindow; }
    void setSettingsOpener(Action action) { m_showSettings = std::move(action); }
    void setActivityLogOpener(Action action) { m_showActivityLog = std::move(action); }
    void setAboutOpener(Action action) { m_showAbout = std::move(action); }
    // Default: QDesktopServices::openUrl.
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    void setBuildTag(const QString& tag) { m_buildTag = tag; }
    // Default: UpdateManager::shared().
    void setUpdateManager(UpdateManager* manager) { m_updateManager = manager; }

    // The launch sequence; `request` tells whether the file manager's action started us.
    void applicationDidFinishLaunching(const LaunchRequest& request);
    // A start's files: the file manager's action, or the plain path that
    // honours the dock-icon setting.
    void handleRequest(const LaunchRequest& request);
    void openFiles(const QStringList& paths);
    // Files reach the main window when one exists; false when they were discarded.
    bool deliverToMainWindow(const QList<QUrl>& files);
    // Files chosen in the open dialogs: to the main window (shown and raised)
    // whichever window is in front.
    void openURLsInMainWindow(const QList<QUrl>& files);
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Runs when the application is about to quit.
    void applicationShouldTerminate();

    QFileDialog* openFilesPanel() const { return m_openFilesPanel; }
    ContextMenuServiceProvider* servicesProvider() const { return m_servicesProvider; }
    // Builds the menu bar's menus into `menuBar`.
    void buildMenus(QMenuBar* menuBar);

public Q_SLOTS:
    void openFilesAction();
    void openFolder();
    void showPreferences();
    void checkForUpdatesNow();
    void showHelp();
    void showUserGuide();
    void showChecklist();

Q_SIGNALS:
    void folderPanelOpened(RSOpenPanel* panel);
    void notificationsChecked(bool allowed);

private:
    ContextMenuServiceProvider* ensureServicesProvider();
    void requestNotificationPermission();
    void printSupportedFileTypes();
    QWidget* frontmostWindow() const;
    void openUrl(const QUrl& url);
    UpdateManager& updateManager() const;

    QPointer<QMainWindow> m_mainWindow;
    OpenExternalFiles m_openExternalFiles;
    Action m_showSettings;
    Action m_showActivityLog;
    Action m_showAbout;
    UrlOpener m_openUrl;
    QString m_buildTag = QStringLiteral("linux-build");
    QPointer<QFileDialog> m_openFilesPanel;
    UpdateManager* m_updateManager = nullptr;
    ContextMenuServiceProvider* m_servicesProvider = nullptr;
};
