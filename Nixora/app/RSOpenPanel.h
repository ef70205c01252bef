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
    // every file below it, as FileIntake finds them (hidden entries included,
    // links inside the folder left out). None when any listing fails.
    static std::optional<QList<QUrl>> contents(const QString& folder, bool recursive);

private:
    QCheckBox* m_recursive = nullptr;
};
