#include "engine/FileLogger.h"
#include "engine/Settings.h"
#include "mainwindow/DrapDropViewController.h"
#include "mainwindow/MainWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nixora"));
    QApplication::setDesktopFileName(QStringLiteral("nixora"));
    Settings::setDomain(Settings::applicationDomain());
    FileLogger::bootstrap();

    MainWindow window;
    // Until the activity-log window exists, the logs' folder stands in for it.
    QObject::connect(window.controller(), &DrapDropViewController::showActivityLogRequested, &window, [] {
        if (const auto folder = Settings::shared().activityLogsFolder())
            QDesktopServices::openUrl(QUrl::fromLocalFile(*folder));
    });
    window.show();
    const QList<QUrl> files = MainWindow::urlsFromArguments(QApplication::arguments().mid(1));
    if (!files.isEmpty())
        QTimer::singleShot(0, &window, [&window, files] { window.controller()->openExternalFiles(files, true); });
    const int status = QApplication::exec();
    // Quitting during a run: the file being cleaned is finished, the rest left as they are.
    window.controller()->cancelRunAndWait();
    return status;
}
