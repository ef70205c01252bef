#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

// One input file, looked up by name exactly once and from then on reached
// only through descriptors: the folder that holds it and the file itself.
// A symbolic link named by the caller is followed at that one lookup (the
// file it points to is what is read and replaced); the file is then opened
// relative to its folder without following links and without blocking, and
// only a regular file is kept. Whoever changes the name afterwards (renames
// a link or another file over it) changes nothing this object reads, and
// stillNamed() tells that the name no longer leads here.
// Move-only; closes both descriptors when destroyed. Never throws.
class AnchoredFile
{
public:
    // A ResourceLimits check, asked about the opened file's size before
    // anything is read.
    using SizeCheck = std::optional<QString> (*)(qint64 bytes);
    // On failure answers none and a short reason.
    static std::unique_ptr<AnchoredFile> open(const QString& path, QString* problem = nullptr,
                                              SizeCheck sizeCheck = nullptr);
    // A folder looked up once the same way, as a descriptor to create files in.
    // -1 with a reason when it cannot be opened.
    static int openFolder(const QString& path, QString* problem = nullptr);
    ~AnchoredFile();
    AnchoredFile(const AnchoredFile&) = delete;
    AnchoredFile& operator=(const AnchoredFile&) = delete;

    int fd() const { return m_fd; }
    int folderFd() const { return m_folderFd; }
    // The file's entry in its folder.
    const QByteArray& name() const { return m_name; }
    // Where the file was found: its folder's path and its name.
    QString path() const;
    QString folderPath() const;
    quint64 device() const { return m_device; }
    quint64 inode() const { return m_inode; }
    qint64 size() const { return m_size; }

    // The whole content as it is now, read through the descriptor; none on a
    // read error or when the size changed while it was read.
    std::optional<QByteArray> readAll() const;
    // Whether the folder's entry still is this very file (links not followed).
    bool stillNamed() const;
    // A name under /proc that opens this very file again, for libraries that
    // take names only.
    static QString descriptorPath(int fd);

private:
    AnchoredFile() = default;

    int m_folderFd = -1;
    int m_fd = -1;
    QByteArray m_folder;
    QByteArray m_name;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_size = 0;
};
