/*
 * Rewrites a JPEG XL container box by box: run reads the top-level boxes, leaves out the metadata
 * boxes the options select, passes kept Exif and XMP payloads through the edit callbacks, and
 * copies every other box unchanged in its place. When Exif or XMP goes, any JPEG reconstruction
 * box goes with it. A refusal raised anywhere in run ends the rewrite. rewrite collects it through
 * refusalOf as the reason, so bytes are set only when run finishes. The jxlc and jxlp boxes are
 * compared before and after, so no path can change them.
 */
#include "platform/JxlBoxRewriter.h"

#include "platform/private/IsoBoxReader.h"
#include "platform/private/IsoBoxWriter.h"

#include <cstdint>
#include <vector>

namespace {

using u64 = std::uint64_t;

// Gives the name shown in the removed list; any type other than the four known here takes
// IsoBoxReader's name.
QString readableName(const QByteArray& type)
{
    if (type == "Exif")
        return QStringLiteral("Exif");
    if (type == "xml ")
        return QStringLiteral("XMP");
    if (type == "jumb")
        return QStringLiteral("JUMBF");
    if (type == "jbrd")
        return QStringLiteral("JPEG Reconstruction");
    return IsoBoxReader::typeName(type);
}

// The codestream, in order: what must come out unchanged.
QByteArray codestreamOf(const QByteArray& data, const std::vector<IsoBox>& boxes)
{
    QByteArray out;
    for (const IsoBox& box : boxes) {
        // Whole boxes, headers included, are joined, so a changed size or order of the codestream
        // boxes also makes two results differ.
        if (box.type == "jxlc" || box.type == "jxlp")
            out.append(data.mid(qsizetype(box.start), qsizetype(box.size())));
    }
    return out;
}

QByteArray run(const QByteArray& data, const JxlBoxRewriter::Options& options, QStringList& removed)
{
    // Box 0 is the signature box that isJxlContainer matched; the file-type box must come right
    // after it.
    const std::vector<IsoBox> boxes = IsoBoxReader::boxes(data, 0, u64(data.size()), true);
    if (boxes.size() < 2 || boxes[1].type != "ftyp")
        refuseBoxFile(QStringLiteral("the signature is not followed by a file-type box"));
    if (codestreamOf(data, boxes).isEmpty())
        refuseBoxFile(QStringLiteral("no codestream"));
    bool changed = false;
    bool metadataGone = false;
    QByteArray out;
    // Records one removal: it marks the file changed and notes whether Exif or XMP went, which
    // decides the jbrd step. It lists each readable name once, so two Exif boxes report one
    // "Exif".
    const auto drop = [&](const QByteArray& type) {
        changed = true;
        metadataGone = metadataGone || type == "Exif" || type == "xml ";
        const QString name = readableName(type);
        if (!removed.contains(name))
            removed.append(name);
    };
    for (const IsoBox& box : boxes) {
        const QByteArray original = data.mid(qsizetype(box.start), qsizetype(box.size()));
        QByteArray type = box.type;
        // For brob, type becomes the first four payload bytes, so a compressed box is removed and
        // reported under its inner type; the edit branches test box.type and never see it.
        if (type == "brob") {
            // Compressed: only its inner type is read.
            if (box.end - box.payload < 4)
                refuseBoxFile(QStringLiteral("a compressed box without its type"));
            type = data.mid(qsizetype(box.payload), 4);
            // A compressed Exif box cannot reach editExif, so a stay-and-edit request refuses the
            // file rather than keeping Exif unedited.
            if (type == "Exif" && !options.removeAllMetadata && options.editExif)
                refuseBoxFile(QStringLiteral("compressed Exif, which is not edited"));
        }
        const bool metadata = type == "Exif" || type == "xml " || type == "jumb";
        if ((options.removeAllMetadata && metadata) || (options.removeXmp && type == "xml ")) {
            drop(type);
            continue;
        }
        if (box.type == "Exif" && options.editExif) {
            IsoBoxReader r(data, box.payload, box.end);
            // The payload opens with a 4-byte offset to the TIFF data, and the bytes it skips form
            // the prefix. With offset 6, the prefix is payload bytes 4 to 9 and the TIFF data
            // starts at byte 10.
            const u64 offset = r.u32();
            if (offset > r.left())
                refuseBoxFile(QStringLiteral("an Exif box whose header points past its data"));
            const QByteArray prefix = data.mid(qsizetype(box.payload + 4), qsizetype(offset));
            r.skip(offset);
            const auto edited = options.editExif(r.bytes(r.left()));
            // An empty answer removes the box; no answer falls through and the original box is
            // copied.
            if (edited && edited->isEmpty()) {
                drop(type);
                continue;
            }
            if (edited) {
                QByteArray payload;
                // The offset is written back as the prefix length, keeping the layout around the
                // new TIFF data; a rebuilt box equal to the original is not a change.
                IsoBoxWriter::put(payload, u64(prefix.size()), 4);
                payload.append(prefix);
                payload.append(*edited);
                const QByteArray rebuilt = IsoBoxWriter::box("Exif", payload);
                changed = changed || rebuilt != original;
                out.append(rebuilt);
                continue;
            }
        }
        if (box.type == "xml " && options.editXmp) {
            const auto edited = options.editXmp(data.mid(qsizetype(box.payload), qsizetype(box.end - box.payload)));
            if (edited && edited->isEmpty()) {
                drop(type);
                continue;
            }
            if (edited) {
                const QByteArray rebuilt = IsoBoxWriter::box("xml ", *edited);
                changed = changed || rebuilt != original;
                out.append(rebuilt);
                continue;
            }
        }
        out.append(original);
    }
    // Edits that answer identical bytes leave the input itself as the result.
    if (!changed)
        return data;
    // The JPEG this file was transcoded from cannot be rebuilt without the
    // metadata it held: the reconstruction data goes with it.
    if (metadataGone) {
        QByteArray trimmed;
        bool dropped = false;
        // The output is parsed again to find jbrd among what was kept; its name is listed only
        // when one was actually removed. Removing JUMBF alone never triggers this.
        for (const IsoBox& box : IsoBoxReader::boxes(out, 0, u64(out.size()), true)) {
            if (box.type == "jbrd") {
                dropped = true;
                continue;
            }
            trimmed.append(out.mid(qsizetype(box.start), qsizetype(box.size())));
        }
        if (dropped) {
            removed.append(readableName("jbrd"));
            out = trimmed;
        }
    }
    // The joined jxlc/jxlp boxes of the output must equal those of the input byte for byte.
    if (codestreamOf(out, IsoBoxReader::boxes(out, 0, u64(out.size()), true)) != codestreamOf(data, boxes))
        refuseBoxFile(QStringLiteral("the codestream would change"));
    return out;
}

} // namespace

bool JxlBoxRewriter::isJxlContainer(const QByteArray& bytes)
{
    static const QByteArray signature = QByteArray::fromHex("0000000c4a584c200d0a870a");
    return bytes.startsWith(signature);
}

JxlBoxRewriter::Result JxlBoxRewriter::rewrite(const QByteArray& bytes, const Options& options)
{
    Result result;
    if (!isJxlContainer(bytes)) {
        result.reason = QStringLiteral("not a JPEG XL container");
        return result;
    }
    // On a refusal bytes and removed stay unset, so a caller never receives a partial file.
    result.reason = IsoBoxReader::refusalOf([&] {
        QStringList removed;
        result.bytes = run(bytes, options, removed);
        result.removed = removed;
    });
    return result;
}
