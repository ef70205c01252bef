#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class AnchoredFile;

// An opened PDF document: its information dictionary, and writing the whole
// document anew. Errors from the PDF library never escape: open() answers
// none for a file that is no readable PDF, write() answers false.
class PdfDocument
{
public:
    enum class OpenFailure
    {
        NotReadable,
        // Encrypted with a user password; never opened, never rewritten.
        NeedsPassword,
    };

    // Opens `path` (an encrypted file only with the empty user password).
    // On failure answers none and, when given, fills `failure` and `reason`
    // (the library's message, free of metadata values).
    static std::unique_ptr<PdfDocument> open(const QString& path, OpenFailure* failure = nullptr,
                                             QString* reason = nullptr);
    // The same from a file already open, read through its descriptor only
    // (the document may keep reading from it until it is destroyed).
    static std::unique_ptr<PdfDocument> open(const AnchoredFile& file, OpenFailure* failure = nullptr,
                                             QString* reason = nullptr);
    ~PdfDocument();

    // The trailer's information dictionary, key (without slash) -> value:
    // text strings decoded, the two dates as QDateTime, names as text,
    // numbers, booleans, arrays and dictionaries as QVariantList / QVariantMap.
    // None when the document has no information dictionary.
    std::optional<QVariantMap> documentAttributes() const;
    // Replaces the information dictionary that the next write stores. Entries
    // whose value is unchanged keep their original encoding.
    void setDocumentAttributes(const QVariantMap& attributes);
    // Drops the XMP metadata streams of the catalog and of every other
    // object that carries one (pages, images, forms, fonts, annotations…).
    bool removeXmpMetadataStreams(QString* reason = nullptr);
    // Drops what applications keep for themselves and viewers never show:
    // page-piece dictionaries (/PieceInfo, with their /LastModified) and page
    // thumbnails (/Thumb).
    bool removePrivateApplicationData(QString* reason = nullptr);
    // Removes the metadata segments (Exif, XMP, IPTC, Photoshop resources,
    // comments…) of the JPEG images inside the document; the segments that
    // decoding needs and the compressed image data are kept byte for byte.
    bool stripEmbeddedJpegMetadata(QString* reason = nullptr);
    // The next write gives the document a new identifier instead of carrying
    // the old one over. An encrypted document keeps it: its keys derive from it.
    void renewIdentifier();
    // Writes the whole document to `path` (earlier revisions of an
    // incrementally updated file are not carried over; an encrypted input is
    // written with the same encryption). False on failure.
    bool write(const QString& path, QString* reason = nullptr);
    // The same into the open file `fd` (from its current offset; the
    // descriptor stays open and is not flushed to the disk).
    bool write(int fd, QString* reason = nullptr);

    struct Impl;

private:
    explicit PdfDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
