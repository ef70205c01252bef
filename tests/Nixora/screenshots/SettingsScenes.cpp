// Each pane of the settings window, with a few non-default choices so that
// every kind of control shows its states.

#include "Scene.h"

#include "app/Translations.h"
#include "engine/Settings.h"
#include "settings/SettingsSidebarViewController.h"
#include "settings/SettingsWindow.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QStandardPaths>

namespace {

QWidget* settingsAt(int row)
{
    Settings& settings = Settings::shared();
    const QString pictures = QDir::home().filePath(QStringLiteral("Pictures/Cleaned"));
    QDir().mkpath(pictures);
    settings.setCustomOutputURL(pictures);
    settings.useCustomOutputURL = true;
    settings.clearAllProperties = false;
    settings.clearCustomProperties = true;
    settings.clearColorProfiles = false;
    settings.save();
    auto* window = new SettingsWindow;
    window->sidebar()->sidebarOutlineView->setCurrentRow(row);
    window->show();
    return window;
}

const screenshots::SceneRegistrar general(QStringLiteral("settings-general"), [] { return settingsAt(0); });
const screenshots::SceneRegistrar advanced(QStringLiteral("settings-advanced"), [] { return settingsAt(1); });
const screenshots::SceneRegistrar logging(QStringLiteral("settings-logging"), [] { return settingsAt(2); });
// Texts are set when a window is made, so the catalogue is needed only then.
const screenshots::SceneRegistrar german(QStringLiteral("settings-advanced-german"), [] {
    Translations::install(*qApp, QLocale(QLocale::German));
    QWidget* window = settingsAt(1);
    Translations::uninstall(*qApp);
    return window;
});

} // namespace
