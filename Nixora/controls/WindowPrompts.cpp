/*
 * Provides the application's dialogs through replaceable static function objects: folder and save
 * pickers, a destructive confirmation, an alert, a property-name prompt and a file-manager reveal.
 * Each starts as a private default built on QFileDialog, QMessageBox, QDialog or D-Bus, and
 * restoreDefaults puts every one back after a caller has swapped them. The pickers and the name
 * prompt return nullopt when the user cancels.
 */
#include "controls/WindowPrompts.h"

#include "controls/AppIcons.h"

#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

std::optional<QString> defaultChooseFolder(QWidget* parent, const QString& title)
{
    const QString folder = QFileDialog::getExistingDirectory(parent, title, QDir::homePath(),
                                                             QFileDialog::ShowDirsOnly);
    // A cancelled dialog yields an empty string, turned here into no result.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

std::optional<QString> defaultChooseSaveFile(QWidget* parent, const QString& fileName)
{
    // Proposes the given file name inside the home folder.
    const QString file = QFileDialog::getSaveFileName(parent, QString(), QDir::home().filePath(fileName));
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

bool defaultConfirm(QWidget* parent, const QString& message, const QString& informative, const QString& acceptButton)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    // Deleting logs shows the log-clearing artwork; resets keep the warning sign.
    if (acceptButton.contains(WindowPrompts::tr("Delete"), Qt::CaseInsensitive))
        box.setIconPixmap(AppIcons::bundled(QStringLiteral("alert_clear_logs.svg")).pixmap(64, 64));
    box.setWindowTitle(message);
    box.setText(message);
    box.setInformativeText(informative);
    QPushButton* accept = box.addButton(acceptButton, QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // Cancel is both the default and the escape button, so Return or Esc never accepts the
    // destructive action.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Closing the box any other way leaves clickedButton different from accept, so the result is
    // false.
    return box.clickedButton() == accept;
}

void defaultAlert(QWidget* parent, const QString& message, const QString& informative, bool critical)
{
    QMessageBox box(parent);
    box.setIcon(critical ? QMessageBox::Critical : QMessageBox::Warning);
    box.setWindowTitle(message);
    box.setText(message);
    box.setInformativeText(informative);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

std::optional<QString> defaultAskPropertyName(QWidget* parent, const QStringList& suggestions)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(WindowPrompts::tr("Enter new property name"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(WindowPrompts::tr("Enter new property name"), &dialog);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    auto* combo = new QComboBox(&dialog);
    combo->setEditable(true);
    combo->addItems(suggestions);
    // Starts with no suggestion chosen and an empty edit line; NoInsert keeps typed names out of
    // the list.
    combo->setCurrentIndex(-1);
    combo->lineEdit()->clear();
    combo->setMinimumWidth(240);
    combo->setInsertPolicy(QComboBox::NoInsert);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(combo);
    layout->addWidget(buttons);
    combo->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Returns whatever was typed or picked, which may be empty even though the dialog was
    // accepted.
    return combo->currentText();
}

} // namespace

// These start as the defaults; assigning another function replaces that prompt for every caller
// until restoreDefaults.
std::function<std::optional<QString>(QWidget*, const QString&)> WindowPrompts::chooseFolder = defaultChooseFolder;
std::function<std::optional<QString>(QWidget*, const QString&)> WindowPrompts::chooseSaveFile = defaultChooseSaveFile;
std::function<bool(QWidget*, const QString&, const QString&, const QString&)> WindowPrompts::confirm = defaultConfirm;
std::function<void(QWidget*, const QString&, const QString&, bool)> WindowPrompts::alert = defaultAlert;
std::function<std::optional<QString>(QWidget*, const QStringList&)> WindowPrompts::askPropertyName
    = defaultAskPropertyName;
std::function<void(const QString&, const QString&)> WindowPrompts::reveal = WindowPrompts::revealInFileManager;

// Resets all six hooks to their defaults.
void WindowPrompts::restoreDefaults()
{
    chooseFolder = defaultChooseFolder;
    chooseSaveFile = defaultChooseSaveFile;
    confirm = defaultConfirm;
    alert = defaultAlert;
    askPropertyName = defaultAskPropertyName;
    reveal = revealInFileManager;
}

void WindowPrompts::revealInFileManager(const QString& file, const QString& root)
{
    // Opens root only when it names an existing folder; otherwise it does nothing.
    const auto openRoot = [root] {
        if (!root.isEmpty() && QFileInfo(root).isDir())
            QDesktopServices::openUrl(QUrl::fromLocalFile(root));
    };
    // An empty or missing file falls back to opening root.
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        openRoot();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URLs and a startup id string, passed empty here.
    call << QStringList{QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString()} << QString();
    // Asynchronous: a file manager that is slow to start must not freeze the window.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000));
    // If the call fails or runs past its 5000 ms timeout, the root folder opens instead; either
    // way the watcher deletes itself.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, openRoot] {
        if (watcher->isError())
            openRoot();
        watcher->deleteLater();
    });
}
