#pragma once

#include "app/AppDelegate.h"

#include <QStringList>

class QApplication;
class QMainWindow;

// Puts the application together: names, settings domain, single-instance
// channel, the delegate and the windows it serves.
class ApplicationWiring
{
public:
    // What the delegate needs of the main window and the other windows.
    struct Windows
    {
        QMainWindow* mainWindow = nullptr;
        AppDelegate::OpenExternalFiles openExternalFiles;
        AppDelegate::Action showSettings;
        AppDelegate::Action showActivityLog;
        AppDelegate::Action showAbout;
    };

    // Application names, icon and settings domain; right after QApplication.
    static void configure(QApplication& app);
    // Hands the request of `arguments` (the command line after the program
    // name) to a running instance, or runs this one; the exit status.
    static int run(QApplication& app, const QStringList& arguments);
    // The windows of this build.
    static Windows makeWindows(AppDelegate& delegate);
};
