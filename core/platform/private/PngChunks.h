#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <string>
#include <utility>
#include <vector>

// Private to core/platform: the chunk structure of a PNG file held in memory,
// walked once with every length checked against the bytes. The one place that
// knows PNG chunks for the leftover probe, the stripper, the writer and the
// image source. The views handed out point into the bytes this object holds
// and stay valid as long as it lives.
class PngChunks
{
public:
    struct Chunk
    {
        QByteArrayView type; // four bytes
        QByteArrayView data;
        QByteArrayView whole; // length, type, data and CRC as they stand in the file

        // tEXt, zTXt or iTXt.
        bool isText() const;
        // A text chunk's keyword (up to its first NUL); empty for other chunks.
        QByteArrayView keyword() const;
        // A text chunk whose text, once decompressed, is empty.
        bool hasEmptyText() const;
    };

    static bool isPng(const QByteArray& bytes);

    // Whether Exiv2 decodes a text chunk of this keyword into its Exif,
    // IPTC or XMP data or its comment, and drops it when it writes the file:
    // everything else is ours to show and to remove. A description becomes
    // the comment only when it is not empty: without `commentRead` Exiv2
    // showed none of them.
    static bool exiv2DecodesKeyword(QByteArrayView keyword, bool commentRead = true);

    explicit PngChunks(const QByteArray& bytes);

    // The chunks from the first after the signature up to IEND, or up to
    // where the structure breaks.
    const std::vector<Chunk>& chunks() const& { return m_chunks; }
    // The chunks' views die with the object: name it first.
    const std::vector<Chunk>& chunks() const&& = delete;
    // Not a PNG, a chunk cut short or a length reaching past the end: the
    // chunks stop before it.
    bool malformed() const { return m_malformed; }
    // The bytes after IEND (empty without IEND).
    QByteArrayView trailing() const { return m_trailing; }

    // Keyword and text of every text chunk but the XMP packet's, decoded by
    // libpng, in file order; empty when libpng cannot read the header.
    std::vector<std::pair<std::string, std::string>> texts() const;

private:
    QByteArray m_bytes;
    std::vector<Chunk> m_chunks;
    QByteArrayView m_trailing;
    bool m_malformed = false;
};
