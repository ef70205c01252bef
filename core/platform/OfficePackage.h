#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// A zip package of an office document (Office Open XML, OpenDocument), read
// from bytes in memory and written anew as bytes. Opening checks the package
// against the resource limits (entry count, total unpacked size, compression
// ratio) and refuses encrypted entries and duplicate names, so that a hostile
// package is refused before anything is unpacked. Writing gives every entry
// the same fixed time (1980-01-01 00:00), no comment and no extra field; an
// entry without new bytes is copied compressed, as it was. Never throws.
class OfficePackage
{
public:
    struct Entry
    {
        QString name;
        qint64 size = 0;
        qint64 compressedSize = 0;
    };

    // One entry of the written package: `bytes` none copies the entry of the
    // same name unchanged; `stored` writes it uncompressed.
    struct Output
    {
        QString name;
        std::optional<QByteArray> bytes;
        bool stored = false;
    };

    ~OfficePackage();
    OfficePackage(const OfficePackage&) = delete;
    OfficePackage& operator=(const OfficePackage&) = delete;

    // The package in `bytes`, or none with the reason in `problem`.
    static std::unique_ptr<OfficePackage> open(const QByteArray& bytes, QString* problem = nullptr);
    // Whether `bytes` begin like a zip package.
    static bool looksLikePackage(const QByteArray& bytes);

    // In the order of the central directory; directories are left out.
    const std::vector<Entry>& entries() const { return m_entries; }
    bool contains(const QString& name) const;
    // Whether any entry has a time other than the fixed one, an extra field
    // or a comment, or the package a comment: what writing drops.
    bool hasZipMetadata() const { return m_zipMetadata; }
    // The unpacked bytes of an entry; none when it is missing or damaged.
    std::optional<QByteArray> read(const QString& name, QString* problem = nullptr) const;
    // A new package of `outputs` in their order.
    std::optional<QByteArray> write(const std::vector<Output>& outputs, QString* problem = nullptr) const;

private:
    struct Impl;
    explicit OfficePackage(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> m_impl;
    std::vector<Entry> m_entries;
    bool m_zipMetadata = false;
};
