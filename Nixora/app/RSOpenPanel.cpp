#include "app/RSOpenPanel.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QQueue>
#include <QSet>

#include <dirent.h>

namespace {

// QDir answers an empty list for an unreadable folder; the walk must tell
// that apart from an empty one.
bool canList(const QString& folder)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    ::closedir(dir);
    return true;
}

std::optional<QFileInfoList> list(const QString& folder)
{
    if (!canList(folder))
        return std::nullopt;
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                      QDir::Name);
}

} // namespace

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
    QList<QUrl> result;
    if (!recursive) {
        const auto entries = list(folder);
        if (!entries)
            return std::nullopt;
        for (const QFileInfo& entry : *entries)
            result.append(QUrl::fromLocalFile(entry.absoluteFilePath()));
        return result;
    }

    QQueue<QString> work;
    QSet<QString> seen;
    work.enqueue(folder);
    seen.insert(QFileInfo(folder).canonicalFilePath());
    while (!work.isEmpty()) {
        const auto entries = list(work.dequeue());
        if (!entries)
            return std::nullopt;
        for (const QFileInfo& entry : *entries) {
            if (entry.isDir()) {
                // A link back up the tree would otherwise make the walk endless.
                if (!seen.contains(entry.canonicalFilePath())) {
                    seen.insert(entry.canonicalFilePath());
                    work.enqueue(entry.absoluteFilePath());
                }
                continue;
            }
            result.append(QUrl::fromLocalFile(entry.absoluteFilePath()));
        }
    }
    return result;
}
