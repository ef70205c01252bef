#include "engine/FileLogger.h"
#include "engine/Settings.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/DrapDropViewController.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nixora"));
    QApplication::setDesktopFileName(QStringLiteral("nixora"));
    Settings::setDomain(Settings::applicationDomain());
    FileLogger::bootstrap();

    MainWindow window;
    window.show();
    const QList<QUrl> files = MainWindow::urlsFromArguments(QApplication::arguments().mid(1));
    if (!files.isEmpty())
        QTimer::singleShot(0, &window, [&window, files] { window.controller()->openExternalFiles(files, true); });
    return QApplication::exec();
}
