/*
 * Registers screenshot scenes for the application menus, the open-folder panel and the updater's
 * window and alerts. Each SceneRegistrar at namespace scope appends its name and builder to
 * screenshots::scenes() during static initialisation. The screenshot runner later calls each
 * builder and captures the top-level widget it returns. Menu scenes combine the menu bar and an
 * open popup into one pixmap, because a popup menu is a separate top-level window and one grab
 * would miss it. Updater window scenes point the checker at a local server that never answers, so
 * the window stays in its checking state.
 */
#include "Scene.h"

#include "app/AppDelegate.h"
#include "app/RSOpenPanel.h"
#include "updates/UpdatingViewController.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

// The menu bar with one menu open below its title, as one picture.
QWidget* menuScene(const QString& objectName)
{
    // The delegate is static, so one instance serves all four menu scenes and lives until the
    // program ends.
    static AppDelegate delegate;
    QMainWindow window;
    window.resize(520, 360);
    delegate.buildMenus(window.menuBar());
    window.setCentralWidget(new QLabel);
    window.show();
    // Lets the window appear and lay out before the bar's action geometry is read.
    screenshots::settle(200);
    // buildMenus must give each menu an object name that matches the argument here, such as
    // fileMenu.
    QMenu* menu = window.menuBar()->findChild<QMenu*>(objectName);
    const QRect title = window.menuBar()->actionGeometry(menu->menuAction());
    // Opens the menu directly below its title, where a click on the title would open it.
    menu->popup(window.menuBar()->mapToGlobal(title.bottomLeft()));
    screenshots::settle(200);
    const QPixmap bar = window.menuBar()->grab();
    const QPixmap open = menu->grab();
    menu->hide();

    // Grabs are sized in device pixels, so heights are divided by the ratio to get logical units;
    // at ratio 2, a bar grab 48 pixels tall is 24 logical pixels.
    const qreal ratio = bar.devicePixelRatio();
    // The picture is as wide as the bar, or wider when the open menu plus a 24-pixel margin
    // reaches past the bar's right edge.
    const int width = qMax(window.menuBar()->width(), title.left() + menu->width() + 24);
    const int height = bar.height() / ratio + menu->height() + 24;
    // The canvas is allocated in device pixels and then tagged with the ratio, so the painter
    // below works in logical coordinates.
    QPixmap picture(QSize(width, height) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(window.palette().color(QPalette::Window));
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, bar);
    // The menu is drawn under its own title, directly beneath the bar.
    painter.drawPixmap(title.left(), int(bar.height() / ratio), open);
    painter.end();
    // A fresh label carries the picture out, because the QMainWindow on the stack is destroyed
    // when the function returns.
    auto* label = new QLabel;
    label->setPixmap(picture);
    label->setFixedSize(width, height);
    label->show();
    return label;
}

QWidget* alertScene(UpdatingViewController::Alert alert, const QString& detail)
{
    // The box has no parent; the runner takes ownership of it.
    QMessageBox* box = UpdatingViewController::makeAlert(alert, detail, nullptr);
    box->show();
    return box;
}

UpdateConfig silentConfig()
{
    // A server that accepts and never answers keeps the window checking.
    static QTcpServer silent;
    // The server is started on the first call only and reused by later scenes; listen without a
    // port picks a free one.
    if (!silent.isListening())
        silent.listen(QHostAddress::LocalHost);
    UpdateConfig config;
    // The feed URL uses whatever port was chosen, so no fixed port has to be free.
    config.feedUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/latest.json").arg(silent.serverPort()));
    config.runningVersion = QStringLiteral("1.0.0");
    return config;
}

using Alert = UpdatingViewController::Alert;

const screenshots::SceneRegistrar fileMenu(QStringLiteral("app-menu-file"),
                                           [] { return menuScene(QStringLiteral("fileMenu")); });
const screenshots::SceneRegistrar editMenu(QStringLiteral("app-menu-edit"),
                                           [] { return menuScene(QStringLiteral("editMenu")); });
const screenshots::SceneRegistrar windowMenu(QStringLiteral("app-menu-window"),
                                             [] { return menuScene(QStringLiteral("windowMenu")); });
const screenshots::SceneRegistrar helpMenu(QStringLiteral("app-menu-help"),
                                           [] { return menuScene(QStringLiteral("helpMenu")); });

// The folder is static, so it still exists when the panel is captured after this lambda returns;
// mkpath also creates the intermediate Holiday folder.
const screenshots::SceneRegistrar openFolder(QStringLiteral("app-open-folder"), [] {
    static QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("Holiday 2026/Beach"));
    QDir(folder.path()).mkpath(QStringLiteral("Scans"));
    auto* panel = new RSOpenPanel;
    panel->setDirectory(folder.path());
    panel->setAddFilesRecursively(true);
    panel->resize(720, 460);
    panel->show();
    return static_cast<QWidget*>(panel);
});

const screenshots::SceneRegistrar checking(QStringLiteral("updater-checking"), [] {
    auto* window = new UpdatingViewController(silentConfig());
    // The presenter shows nothing and answers false, so no alert box covers the window while it is
    // captured.
    window->setAlertPresenter([](Alert, const QString&) { return false; });
    window->show();
    return static_cast<QWidget*>(window);
});

const screenshots::SceneRegistrar downloading(QStringLiteral("updater-downloading"), [] {
    auto* window = new UpdatingViewController(silentConfig());
    window->setAlertPresenter([](Alert, const QString&) { return false; });
    // Puts the window straight into its download state at 42 percent, while the silent server
    // keeps the check from finishing.
    window->showDownloading(0.42F, QStringLiteral("1.1.0"));
    window->show();
    return static_cast<QWidget*>(window);
});

const screenshots::SceneRegistrar offer(QStringLiteral("updater-alert-offer"),
                                        [] { return alertScene(Alert::Offer, QStringLiteral("1.1.0")); });
const screenshots::SceneRegistrar upToDate(QStringLiteral("updater-alert-up-to-date"),
                                           [] { return alertScene(Alert::UpToDate, QString()); });
const screenshots::SceneRegistrar failed(QStringLiteral("updater-alert-failed"),
                                         [] { return alertScene(Alert::Failed, QString()); });
const screenshots::SceneRegistrar packaged(QStringLiteral("updater-alert-package-manager"), [] {
    return alertScene(Alert::OfferPackageManager, QStringLiteral("1.1.0"));
});
const screenshots::SceneRegistrar installFailed(QStringLiteral("updater-alert-install-failed"), [] {
    return alertScene(Alert::InstallFailed, QStringLiteral("The update's signature is not valid."));
});
const screenshots::SceneRegistrar installed(QStringLiteral("updater-alert-installed"),
                                            [] { return alertScene(Alert::Installed, QString()); });

} // namespace
