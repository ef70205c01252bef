// The main window in each state a user meets, and the About and
// acknowledgements windows.

#include "Scene.h"

#include "controls/AboutViewController.h"
#include "controls/AckViewController.h"
#include "mainwindow/DragDropView.h"
#include "mainwindow/DrapDropViewController.h"
#include "mainwindow/MainWindow.h"

#include <QMimeData>
#include <QUrl>

namespace {

// Each scene starts from a newly shown main window, which the runner owns and closes.
MainWindow* mainWindow()
{
    auto* window = new MainWindow;
    window->show();
    return window;
}

// The scenes only hand this path to the view and controller; no file is created for it.
const QString samplePhoto = QStringLiteral("/home/user/Pictures/IMG_2041.jpg");

const screenshots::SceneRegistrar idle(QStringLiteral("main-idle"), [] { return mainWindow(); });

const screenshots::SceneRegistrar dragging(QStringLiteral("main-drag-in-progress"), [] {
    MainWindow* window = mainWindow();
    // Enters a drag carrying one file URL without any real drag-and-drop taking place; the data
    // only needs to live until the call returns.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(samplePhoto)});
    window->dragDropView()->draggingEntered(&data);
    return window;
});

const screenshots::SceneRegistrar unsupported(QStringLiteral("main-unsupported-files"), [] {
    MainWindow* window = mainWindow();
    window->dragDropView()->setStatus(false, DragDropView::defaultTitle(), DragDropView::unsupportedFilesStatus(2));
    return window;
});

const screenshots::SceneRegistrar running(QStringLiteral("main-run-at-50-percent"), [] {
    MainWindow* window = mainWindow();
    DrapDropViewController* controller = window->controller();
    // Follows a run in order: start, the file about to be cleaned, then 2 of 4 done, the half-way
    // point the scene name refers to.
    controller->cleaningQueueDidStart();
    controller->cleaningQueueWillClean(samplePhoto);
    controller->cleaningQueueDidClean(2, 4);
    screenshots::settle(500);
    return window;
});

const screenshots::SceneRegistrar success(QStringLiteral("main-result-success"), [] {
    MainWindow* window = mainWindow();
    // The two result scenes differ only in the counts given: (3, 0) here and (1, 2) below.
    window->controller()->showResult(3, 0);
    return window;
});

const screenshots::SceneRegistrar notice(QStringLiteral("main-result-notice"), [] {
    MainWindow* window = mainWindow();
    window->controller()->showResult(1, 2);
    return window;
});

const screenshots::SceneRegistrar about(QStringLiteral("about"), [] {
    auto* window = new AboutViewController;
    window->show();
    return window;
});

const screenshots::SceneRegistrar acknowledgements(QStringLiteral("acknowledgements"), [] {
    auto* window = new AckViewController;
    window->show();
    return window;
});

} // namespace
