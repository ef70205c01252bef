#pragma once

#include "platform/FileIdentity.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <memory>
#include <optional>

class AnchoredFile;

// Puts new content in place of a file without ever leaving a half-written
// file there, and without looking any name up again: the content goes to a
// temporary file created beside the destination through a descriptor of its
// folder, is flushed, and is renamed over the destination in that folder in
// one step. What is replaced is the very file that was read (an AnchoredFile):
// when its name no longer leads to it at that moment, nothing is replaced and
// the error says so. The result keeps the input's mode, its extended
// attributes (access-control lists, security labels) and, where permitted,
// its owner and group. A file with several hard links is written in place
// through its own descriptor once the whole new content is safely on the disk
// beside it, so that every name shows it.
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

        // The temporary file, for content that a library writes itself
        // (prepared with empty bytes); -1 when preparing failed.
        int fd() const { return m_fd; }
        bool commit(QString* error = nullptr);
        // The file that holds the new content, as committed.
        const std::optional<FileIdentity>& written() const { return m_written; }

    private:
        friend class SafeFileReplacer;
        void discard();
        bool fail(const QString& text, QString* error);
        bool writeInPlace(QString* error);

        int m_fd = -1;
        int m_folderFd = -1;
        QByteArray m_name;
        QByteArray m_temporary;
        std::shared_ptr<const AnchoredFile> m_input;
        // Replacing `m_input` (else creating or replacing `m_name` in an output folder).
        bool m_inPlace = false;
        QByteArrayList m_droppedAttributes;
        bool m_flush = true;
        QString m_error;
        std::optional<FileIdentity> m_written;
    };

    // Replaces `input` with `bytes`. `droppedAttributes`: extended
    // attributes the result must not carry.
    static Prepared prepare(std::shared_ptr<const AnchoredFile> input, const QByteArray& bytes,
                            const QByteArrayList& droppedAttributes = {});
    // Puts `bytes` as `name` into the folder open as `folderFd` (the
    // descriptor is duplicated; `folderPath` only names it), with the mode,
    // owner and attributes of `input`. An entry already there is replaced,
    // never followed.
    static Prepared prepareIn(int folderFd, const QString& folderPath, const QString& name,
                              std::shared_ptr<const AnchoredFile> input, const QByteArray& bytes,
                              const QByteArrayList& droppedAttributes = {});
};
