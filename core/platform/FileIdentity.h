#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What the file system says about one file or folder at one moment: which
// object it is (device and inode, plus the creation time where the file
// system keeps one) and the state of its content (size, modification and
// status-change times). Two identities of a regular file that compare equal
// describe the same content unless it changed within one tick of the
// kernel's clock; settledBefore() rules that out.
class FileIdentity
{
public:
    // Follows symbolic links; none when the path cannot be examined.
    static std::optional<FileIdentity> of(const QString& path);
    static std::optional<FileIdentity> ofDescriptor(int fd);
    // The current time in the nanoseconds the identity's times use.
    static qint64 now();
    // Whether the times of files behind `fd` come from this machine's clock
    // with sub-second resolution (network and FUSE file systems do not).
    static bool timesAreLocal(int fd);

    quint64 device() const { return m_device; }
    quint64 inode() const { return m_inode; }
    qint64 size() const { return m_size; }
    qint64 modifiedNs() const { return m_modifiedNs; }
    bool isRegularFile() const { return m_regular; }
    bool isDirectory() const { return m_directory; }
    // Creation time as seconds and nanoseconds; none where the file system keeps none.
    const std::optional<std::pair<qint64, quint32>>& birth() const { return m_birth; }

    // The same object on the same device, whatever its content.
    bool sameFile(const FileIdentity& other) const { return m_device == other.m_device && m_inode == other.m_inode; }
    // Text that names the object, for comparing inputs: "device:inode".
    QString key() const;
    // The key of the object at `path`, or the path itself when it cannot be examined.
    static QString keyOf(const QString& path);
    // Whether any later change of the content must show in the times: they
    // lie before `startNs` (when reading began) by more than a tick of the
    // kernel's coarse clock, or by more than two seconds where the file
    // system keeps whole seconds only.
    bool settledBefore(qint64 startNs) const;

    // Same object, same size and times.
    bool operator==(const FileIdentity& other) const;

private:
    FileIdentity() = default;
    static std::optional<FileIdentity> query(int dirfd, const char* path, int flags);

    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_size = -1;
    qint64 m_modifiedNs = 0;
    qint64 m_changedNs = 0;
    bool m_regular = false;
    bool m_directory = false;
    std::optional<std::pair<qint64, quint32>> m_birth;
};
