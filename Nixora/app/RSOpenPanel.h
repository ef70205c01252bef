#pragma once

#include <QFileDialog>
#include <QList>
#include <QUrl>

#include <optional>

class QCheckBox;

// The open-folder dialog: one folder, with an "Add files recursively" check
// box below the file view.
class RSOpenPanel : public QFileDialog
{
    Q_OBJECT

public:
    explicit RSOpenPanel(QWidget* parent = nullptr);

    bool addFilesRecursively() const;
    void setAddFilesRecursively(bool on);
    QCheckBox* recursiveCheckBox() const { return m_recursive; }

    // The folder's entries (files and subfolders alike), or with `recursive`
    // every non-folder entry below it, walked breadth first; hidden entries
    // included. None when any listing fails. A folder reached twice (through
    // a link) is walked once.
    static std::optional<QList<QUrl>> contents(const QString& folder, bool recursive);

private:
    QCheckBox* m_recursive = nullptr;
};
