#include "platform/private/PngChunks.h"
#include "platform/private/PngTextReader.h"

#include <algorithm>

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kSignatureSize = 8;
// Length, type and CRC around the data.
constexpr qsizetype kFraming = 12;

// Exiv2 reads (and on writing drops) a text chunk whose keyword begins with
// one of these.
constexpr const char* kExiv2Keywords[] = {"Raw profile type exif", "Raw profile type APP1", "Raw profile type iptc",
                                          "Raw profile type xmp", "XML:com.adobe.xmp"};
constexpr char kExiv2Comment[] = "Description";

quint32 bigEndian32(const char* p)
{
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8)
        | quint32(quint8(p[3]));
}

} // namespace

bool PngChunks::Chunk::isText() const
{
    return type == "tEXt" || type == "zTXt" || type == "iTXt";
}

QByteArrayView PngChunks::Chunk::keyword() const
{
    if (!isText())
        return {};
    const qsizetype nul = data.indexOf('\0');
    return nul < 0 ? data : data.first(nul);
}

bool PngChunks::Chunk::hasEmptyText() const
{
    if (!isText())
        return false;
    const qsizetype nul = data.indexOf('\0');
    if (nul < 0)
        return false;
    QByteArrayView rest = data.sliced(nul + 1);
    bool compressed = type == "zTXt";
    if (type == "iTXt") {
        // Compression flag and method, then language tag and translated keyword, each ended by a NUL.
        if (rest.size() < 2)
            return false;
        compressed = rest.at(0) != 0;
        rest = rest.sliced(2);
        for (int field = 0; field < 2; ++field) {
            const qsizetype end = rest.indexOf('\0');
            if (end < 0)
                return false;
            rest = rest.sliced(end + 1);
        }
    } else if (compressed) {
        if (rest.isEmpty())
            return false;
        rest = rest.sliced(1);
    }
    if (!compressed)
        return rest.isEmpty();
    // The Adler-32 checksum that ends a zlib stream is 1 for no data and
    // only then: no need to inflate.
    static const char kEmptyAdler[] = {0, 0, 0, 1};
    return rest.size() >= 8 && rest.last(4) == QByteArrayView(kEmptyAdler, 4);
}

bool PngChunks::isPng(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArrayView(kSignature, kSignatureSize));
}

bool PngChunks::exiv2DecodesKeyword(QByteArrayView keyword, bool commentRead)
{
    for (const char* name : kExiv2Keywords) {
        if (keyword.startsWith(name))
            return true;
    }
    return commentRead && keyword.startsWith(kExiv2Comment);
}

PngChunks::PngChunks(const QByteArray& bytes)
    : m_bytes(bytes)
{
    if (!isPng(m_bytes)) {
        m_malformed = true;
        return;
    }
    const QByteArrayView all(m_bytes);
    qsizetype pos = kSignatureSize;
    while (pos < all.size()) {
        if (all.size() - pos < kFraming) {
            m_malformed = true;
            return;
        }
        const quint32 length = bigEndian32(all.data() + pos);
        if (length > 0x7fffffffu || qsizetype(length) > all.size() - pos - kFraming) {
            m_malformed = true;
            return;
        }
        const qsizetype size = kFraming + qsizetype(length);
        const Chunk chunk{all.sliced(pos + 4, 4), all.sliced(pos + 8, qsizetype(length)), all.sliced(pos, size)};
        m_chunks.push_back(chunk);
        pos += size;
        if (chunk.type == "IEND") {
            m_trailing = all.sliced(pos);
            return;
        }
    }
}

std::vector<std::pair<std::string, std::string>> PngChunks::texts() const
{
    if (std::none_of(m_chunks.begin(), m_chunks.end(), [](const Chunk& chunk) { return chunk.isText(); }))
        return {};
    // libpng reads only the text before the image data when it reads a
    // header: the text chunks after it move in front of an empty image, so
    // that the pixels are neither decoded nor copied.
    QByteArray header(kSignature, kSignatureSize);
    bool afterImage = false;
    for (const Chunk& chunk : m_chunks) {
        afterImage = afterImage || chunk.type == "IDAT" || chunk.type == "IEND";
        if (!afterImage || chunk.isText())
            header.append(chunk.whole);
    }
    static const char kEmptyImageAndEnd[] = "\0\0\0\0IDAT\x35\xaf\x06\x1e\0\0\0\0IEND\xae\x42\x60\x82";
    header.append(kEmptyImageAndEnd, sizeof kEmptyImageAndEnd - 1);
    return PngTextReader::read(header);
}
