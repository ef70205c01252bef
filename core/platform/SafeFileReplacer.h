#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// Puts new content at a path without ever leaving a half-written file there:
// the bytes go to a temporary file in the destination's folder, are flushed,
// and are renamed over the destination in one step. A file already at the
// destination keeps its mode, its extended attributes (access-control lists,
// security labels) and, where permitted, its owner and group.
// A symbolic link is followed: the file it points to is replaced, the link
// stays. A file with several hard links is written in place once the whole
// new content is safely on the disk beside it, so that every name shows it.
// On failure the destination is exactly as it was and `error` says why.
class SafeFileReplacer
{
public:
    // A replacement in two steps, so that the disk can work on the new
    // content while the caller does something else: prepare() writes it to
    // the temporary file and starts the transfer, commit() waits until it is
    // on the disk and renames it over the destination. One that is never
    // committed removes its temporary file.
    class Prepared
    {
    public:
        Prepared() = default;
        Prepared(Prepared&& other) noexcept;
        Prepared& operator=(Prepared&& other) noexcept;
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;
        ~Prepared();

        bool commit(QString* error = nullptr);

    private:
        friend class SafeFileReplacer;
        void discard();

        bool writeInPlace(QString* error);

        int m_fd = -1;
        QByteArray m_bytes;
        QByteArrayList m_droppedAttributes;
        QByteArray m_temporary;
        QByteArray m_target;
        bool m_flush = true;
        QString m_error;
    };
    // `droppedAttributes`: extended attributes the result must not carry.
    static Prepared prepare(const QString& destination, const QByteArray& bytes, const QString& modeSource = QString(),
                            bool flush = true, const QByteArrayList& droppedAttributes = {});

    // Writes `bytes` to `destination`. `modeSource` names the file whose mode
    // and ownership the result takes (the destination itself when empty and
    // present; otherwise the process defaults).
    // `flush` false skips the flush to disk, for scratch files in private folders.
    static bool replace(const QString& destination, const QByteArray& bytes, QString* error = nullptr,
                        const QString& modeSource = QString(), bool flush = true);
    // Moves the file `source` to `destination` the same way; `source` is removed
    // only after the destination holds its content.
    static bool move(const QString& source, const QString& destination, QString* error = nullptr,
                     const QString& modeSource = QString(), const QByteArrayList& droppedAttributes = {});
};
