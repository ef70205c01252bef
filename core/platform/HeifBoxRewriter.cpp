/*
 * Decides whether bytes are a HEIF-family file and drives the rewrite. isHeifFamily gates rewrite,
 * which runs HeifFileRebuilder inside IsoBoxReader::refusalOf, and whatever reason refusalOf
 * answers becomes result.reason. A changed result is rebuilt once more with no options as a
 * structural check and compared with the original through HeifVerifier before its bytes and
 * removed names are answered.
 */
#include "platform/HeifBoxRewriter.h"

#include "platform/private/HeifFileRebuilder.h"
#include "platform/private/HeifVerifier.h"
#include "platform/private/IsoBoxReader.h"

#include <cstdint>
#include <set>

namespace {

using u64 = std::uint64_t;

} // namespace

bool HeifBoxRewriter::isHeifFamily(const QByteArray& bytes)
{
    // 16 bytes is the smallest ftyp: 4-byte size, the type, a 4-byte major brand and a 4-byte
    // minor version.
    if (bytes.size() < 16 || bytes.mid(4, 4) != "ftyp")
        return false;
    // Big-endian 32-bit box size; 0 and 1, like any value below 16, fail the next check.
    const u64 size = (u64(quint8(bytes[0])) << 24) | (u64(quint8(bytes[1])) << 16) | (u64(quint8(bytes[2])) << 8)
        | u64(quint8(bytes[3]));
    if (size < 16 || size > u64(bytes.size()))
        return false;
    static const std::set<QByteArray> kBrands = {"mif1", "mif2", "msf1", "heic", "heix", "heim", "heis",
                                                 "hevc", "hevx", "avif", "avis", "miaf", "avci"};
    if (kBrands.count(bytes.mid(8, 4)))
        return true;
    // Compatible brands follow the minor version in 4-byte steps up to the box end: a size of 24
    // checks offsets 16 and 20.
    for (u64 at = 16; at + 4 <= size; at += 4) {
        if (kBrands.count(bytes.mid(qsizetype(at), 4)))
            return true;
    }
    return false;
}

HeifBoxRewriter::Result HeifBoxRewriter::rewrite(const QByteArray& bytes, const Options& options)
{
    Result result;
    if (!isHeifFamily(bytes)) {
        result.reason = QStringLiteral("not a HEIF or AVIF file");
        return result;
    }
    result.reason = IsoBoxReader::refusalOf([&] {
        QStringList removed;
        HeifFileRebuilder rewrite(bytes, options);
        QByteArray out = rewrite.run(removed);
        // The size test is the cheap first check; an unchanged file skips the second parse and the
        // libheif check.
        if (out.size() != bytes.size() || out != bytes) {
            // The new file must take itself apart the same way, and libheif
            // must see the same images in it.
            QStringList ignored;
            const HeifBoxRewriter::Options none;
            // Default options remove nothing, so this run only proves the output can be walked
            // again; its bytes are dropped.
            HeifFileRebuilder again(out, none);
            again.run(ignored);
            if (!HeifVerifier::showSameImages(bytes, out))
                refuseBoxFile(QStringLiteral("the rewritten file does not show the same images"));
        }
        result.bytes = std::move(out);
        result.removed = removed;
    });
    return result;
}
