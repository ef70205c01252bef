/*
 * A folder-only Qt file dialog with an extra "Add files recursively" check box, plus a static
 * helper that lists a folder through FileIntake. The check box only records the choice: callers
 * read addFilesRecursively() and pass it to contents() themselves.
 */
#include "app/RSOpenPanel.h"

#include "engine/FileIntake.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>

RSOpenPanel::RSOpenPanel(QWidget* parent)
    : QFileDialog(parent)
{
    setWindowTitle(tr("Open Folder"));
    // The check box needs Qt's own dialog: portal and native dialogs take no extra widgets.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ShowDirsOnly, true);
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, tr("Open"));

    m_recursive = new QCheckBox(tr("Add files recursively"), this);
    m_recursive->setObjectName(QStringLiteral("addFilesRecursively"));
    // The box goes on a new row spanning every column of the dialog's grid; if the layout is not a
    // grid, the box is created but placed in no layout.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_recursive, grid->rowCount(), 0, 1, grid->columnCount());
}

bool RSOpenPanel::addFilesRecursively() const
{
    return m_recursive->isChecked();
}

void RSOpenPanel::setAddFilesRecursively(bool on)
{
    m_recursive->setChecked(on);
}

std::optional<QList<QUrl>> RSOpenPanel::contents(const QString& folder, bool recursive)
{
    // A file or a missing path gives none before any listing is tried.
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    const FileIntake::Result intake = FileIntake::take(
        {folder}, recursive ? FileIntake::Folders::Walk : FileIntake::Folders::Entries);
    // A single unreadable entry fails the whole listing rather than giving a partial list.
    if (!intake.unreadable.isEmpty())
        return std::nullopt;
    QList<QUrl> result;
    for (const QString& path : intake.found)
        result.append(QUrl::fromLocalFile(path));
    return result;
}
