#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The dialogs and desktop services the settings and activity-log windows
// use. Each is a replaceable function so that tests can answer a dialog
// without a modal event loop; the defaults show the real dialogs.
class WindowPrompts
{
    Q_DECLARE_TR_FUNCTIONS(WindowPrompts)

public:
    // A folder chooser; none when cancelled.
    static std::function<std::optional<QString>(QWidget* parent, const QString& title)> chooseFolder;
    // A save dialog proposing `fileName`; none when cancelled.
    static std::function<std::optional<QString>(QWidget* parent, const QString& fileName)> chooseSaveFile;
    // A warning with the accept button and "Cancel"; true for the accept button.
    static std::function<bool(QWidget* parent, const QString& message, const QString& informative,
                              const QString& acceptButton)>
        confirm;
    // A critical (or, with `critical` false, warning) alert with one button.
    static std::function<void(QWidget* parent, const QString& message, const QString& informative, bool critical)>
        alert;
    // The "Enter new property name" dialog; none for Cancel.
    static std::function<std::optional<QString>(QWidget* parent, const QStringList& suggestions)> askPropertyName;
    // Shows `file` selected in the user's file manager; `root` is the folder
    // to open when the file manager cannot select it. An empty `file` opens `root`.
    static std::function<void(const QString& file, const QString& root)> reveal;

    static void restoreDefaults();

    // The desktop implementation of `reveal` (FileManager1.ShowItems over D-Bus,
    // else the folder opened by the desktop).
    static void revealInFileManager(const QString& file, const QString& root);
};
