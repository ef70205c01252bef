/*
 * Produces the cleaned bytes of an image, movie or XMP sidecar in memory, by one of several paths
 * chosen from the type of the input bytes. copyImage first settles the original metadata, taken
 * from the plan's reading or from Exiv2's own, and derives the target set with targetMetadata. It
 * then hands the bytes to a box or block rewriter (movie, HEIF, GIF, JPEG XL), builds a sidecar
 * packet, re-encodes types Exiv2 cannot write, splits multi-picture JPEGs, or strips leftovers and
 * lets Exiv2 write the target around the unchanged data. The editors given to the box rewriters
 * hold references to the caller's plan and metadata sets, so they are only valid during that call.
 * reencodeWithoutProfile is the separate colour-profile path, and Exiv2 exceptions become reason
 * strings.
 */
#include "platform/ImageWriter.h"
#include "platform/private/PlatformLibraries.h"

#include "platform/GifBlockRewriter.h"
#include "platform/HeifBoxRewriter.h"
#include "platform/JxlBoxRewriter.h"
#include "platform/Mp4BoxRewriter.h"
#include "platform/MpfRewriter.h"
#include "platform/private/Exiv2Opener.h"
#include "platform/private/ImageLeftoverStripper.h"
#include "platform/private/ImageMetadataNative.h"
#include "platform/private/ImageReencoder.h"
#include "platform/private/NativeEdits.h"
#include "platform/private/PngChunks.h"
#include "platform/private/TiffPageRebuilder.h"
#include "platform/private/XmpPackets.h"

#include <QRegularExpression>

#include <exiv2/exiv2.hpp>

#include <functional>

namespace {

// Each public entry point that parses with Exiv2 calls this first; canWrite and keepsImageData
// reach it through canCopyLosslessly before isXmpSidecar runs.
void ensureExiv2()
{
    initialisePlatformLibraries();
}

// The four metadata families handled as one unit, so a whole set can be copied, edited and then
// applied to an Exiv2 image in one step.
struct NativeSet
{
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    std::string comment;
};

// What keeps a picture looking as it did: always carried over from the input.
const char* const kKeptKeys[] = {
    "Exif.Image.Orientation",    "Exif.Image.XResolution",     "Exif.Image.YResolution",
    "Exif.Image.ResolutionUnit", "Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension",
};
// Kept apart from kKeptKeys because the keepProfile flag decides both whether it is carried over
// and whether it is erased.
const char* const kProfileKey = "Exif.Image.InterColorProfile";

// Exiv2's groups for the second and later TIFF pages.
bool isLaterPageGroup(const std::string& group)
{
    // rfind with position 0 is a prefix test, so every numbered SubImage group counts as a later
    // page.
    return group == "Thumbnail" || group == "Image2" || group == "Image3" || group.rfind("SubImage", 0) == 0;
}

// Reads back the whole stream after Exiv2 has written it. A failed open, a short read or an empty
// stream all give an empty array, which callers treat as failure.
QByteArray readAll(Exiv2::BasicIo& io)
{
    if (io.open() != 0)
        return {};
    QByteArray out(static_cast<qsizetype>(io.size()), Qt::Uninitialized);
    // The write can leave the position anywhere, so reading starts from the beginning again.
    io.seek(0, Exiv2::BasicIo::beg);
    const long n = io.read(reinterpret_cast<Exiv2::byte*>(out.data()), static_cast<long>(out.size()));
    io.close();
    if (n != static_cast<long>(out.size()))
        return {};
    return out;
}

// Builds the metadata the output should hold. It starts from the replacement or the original,
// applies the exclusions, drops thumbnails or later TIFF pages, restores the kept keys, settles
// the profile and drops fingerprints. For example, if the replacement has no Orientation and the
// original has Orientation 6, the target gets Orientation 6 back.
NativeSet targetMetadata(const NativeSet& original, const WritePlan& options, bool tiff, bool keepProfile)
{
    NativeSet target;
    // With replaceMetadata set and no replacement given, the target starts empty; this is how
    // clearAll plans arrive here.
    if (options.replaceMetadata) {
        if (options.replacement) {
            const auto& native = options.replacement->native();
            target.exif = native.exif;
            target.iptc = native.iptc;
            target.xmp = native.xmp;
            target.comment = native.comment;
        }
        // Extended XMP is not part of any container: it goes with the packet it extends.
        NativeEdits::eraseIf(target.xmp,
                             [](const Exiv2::Xmpdatum& d) { return d.key() == "Xmp.xmpNote.HasExtendedXMP"; });
    } else {
        target = original;
    }
    if (options.excludeXMP)
        target.xmp.clear();
    if (options.excludeGPS) {
        NativeEdits::eraseIf(target.exif, [](const Exiv2::Exifdatum& d) { return NativeEdits::isGps(d); });
        NativeEdits::eraseIf(target.xmp, [](const Exiv2::Xmpdatum& d) { return NativeEdits::isGps(d); });
    }
    // In TIFF files the "thumbnail" group is the second page; it is handled
    // by the page rebuild instead.
    if (tiff)
        NativeEdits::eraseIf(target.exif, [](const Exiv2::Exifdatum& d) { return isLaterPageGroup(d.groupName()); });
    else if (!options.embedThumbnail)
        Exiv2::ExifThumb(target.exif).erase();
    // A kept key is added only when the target lacks it, so a value supplied by the replacement
    // wins over the original's.
    for (const char* key : kKeptKeys) {
        const Exiv2::ExifKey exifKey(key);
        const auto kept = original.exif.findKey(exifKey);
        if (kept != original.exif.end() && target.exif.findKey(exifKey) == target.exif.end())
            target.exif.add(*kept);
    }
    const Exiv2::ExifKey profileKey(kProfileKey);
    const auto profile = original.exif.findKey(profileKey);
    if (keepProfile && profile != original.exif.end() && target.exif.findKey(profileKey) == target.exif.end())
        target.exif.add(*profile);
    if (!keepProfile)
        NativeEdits::eraseIf(target.exif, [](const Exiv2::Exifdatum& d) { return d.key() == kProfileKey; });
    // Runs last, on every path, so XMP taken from the original or the replacement also loses its
    // fingerprints.
    XmpPackets::dropFingerprints(target.xmp);
    return target;
}

// Only stages the target on the image; nothing reaches the bytes until the caller runs
// writeMetadata.
void apply(Exiv2::Image& image, const NativeSet& target)
{
    image.setExifData(target.exif);
    image.setIptcData(target.iptc);
    // Serialised here, so that the packet names no toolkit.
    const QByteArray packet = XmpPackets::encode(target.xmp);
    // With no packet, both the parsed XMP and the raw packet are cleared. With one, it is set as
    // the raw packet. Writing from the packet in both cases makes Exiv2 write exactly the encoded
    // packet instead of serialising its own XmpData.
    if (packet.isEmpty()) {
        image.clearXmpData();
        image.clearXmpPacket();
        image.writeXmpFromPacket(true);
    } else {
        image.setXmpPacket(packet.toStdString());
        image.writeXmpFromPacket(true);
    }
    if (target.comment.empty())
        image.clearComment();
    else
        image.setComment(target.comment);
}

// A null reason means the caller does not want the text, so every failure path can call this
// unconditionally.
void setReason(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
}

// Exiv2 writes `target` into `bytes` (or into `image`, already open on them
// with its metadata read) and hands back the whole file.
std::optional<QByteArray> writeWithExiv2(const QByteArray& bytes, std::unique_ptr<Exiv2::Image> image,
                                         const NativeSet& target, const QString& unreadable, QString* reason)
{
    // A passed-in image must already be open on these same bytes with its metadata read; otherwise
    // the bytes are opened and read here. Exiv2 exceptions propagate to the callers' catch blocks.
    if (!image) {
        image = Exiv2Opener::open(bytes);
        if (!image) {
            setReason(reason, unreadable);
            return std::nullopt;
        }
        image->readMetadata();
    }
    apply(*image, target);
    image->writeMetadata();
    // Exiv2 writes through the image's own io, so the finished file is read back from it.
    QByteArray out = readAll(image->io());
    if (out.isEmpty()) {
        setReason(reason, QStringLiteral("Exiv2 produced no output"));
        return std::nullopt;
    }
    return out;
}

// Decides whether a TIFF needs its page structure rebuilt before Exiv2 writes.
bool hasLaterPages(const Exiv2::ExifData& exif)
{
    for (const auto& datum : exif) {
        if (isLaterPageGroup(datum.groupName()))
            return true;
    }
    return false;
}

// PNG text chunks (not decoded by Exiv2) that the edited container no longer holds.
QSet<QByteArray> removedPngKeywords(const QByteArray& bytes, const WritePlan& options)
{
    QSet<QByteArray> removed;
    if (!options.replaceMetadata || !PngChunks::isPng(bytes))
        return removed;
    const PngChunks png(bytes);
    for (const PngChunks::Chunk& chunk : png.chunks()) {
        if (!chunk.isText() || PngChunks::exiv2DecodesKeyword(chunk.keyword()))
            continue;
        const QByteArray keyword = chunk.keyword().toByteArray();
        const std::string pseudo = std::string(nativekeys::pngTextPrefix) + keyword.toStdString();
        if (!options.replacement || !options.replacement->native().hasPseudo(pseudo))
            removed.insert(keyword);
    }
    return removed;
}

// The blob handed to the re-encoder: little-endian TIFF-structured Exif after the six-byte "Exif"
// header. An empty set, or an encoding that yields nothing, gives an empty array.
QByteArray exifBlob(const Exiv2::ExifData& exif)
{
    if (exif.empty())
        return {};
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    if (blob.empty())
        return {};
    QByteArray out("Exif\0\0", 6);
    out.append(reinterpret_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.size()));
    return out;
}

QByteArray xmpBlob(const Exiv2::XmpData& xmp)
{
    return XmpPackets::encode(xmp);
}

// Equal counts plus a same-valued match for each key in a counts as equal. findKey returns the
// first entry with a key, so values are compared against that entry.
bool sameExif(const Exiv2::ExifData& a, const Exiv2::ExifData& b)
{
    if (a.count() != b.count())
        return false;
    for (const auto& datum : a) {
        const auto other = b.findKey(Exiv2::ExifKey(datum.key()));
        if (other == b.end() || other->toString() != datum.toString())
            return false;
    }
    return true;
}

using PayloadEditor = std::function<std::optional<QByteArray>(const QByteArray&, bool primary)>;

// The Exif of a box file's item or box, edited as the options say: the first
// image's gets the target's Exif; another image's loses what the first lost.
// None when the Exif stays as it is.
PayloadEditor exifEditor(const WritePlan& options, const NativeSet& original, const NativeSet& target)
{
    // No editor when clearAll is set or when neither replacing nor excluding GPS is asked for. The
    // returned lambda captures options, original and target by reference, so it must not outlive
    // them.
    if (options.clearAll || (!options.replaceMetadata && !options.excludeGPS))
        return nullptr;
    return [&options, &original, &target](const QByteArray& tiff, bool primary) -> std::optional<QByteArray> {
        Exiv2::ExifData read;
        const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(read,
                                                                 reinterpret_cast<const Exiv2::byte*>(tiff.constData()),
                                                                 static_cast<uint32_t>(tiff.size()));
        Exiv2::ExifData edited = read;
        // The primary image takes the target's Exif whole. Other images lose each key the original
        // had and the target lacks, plus GPS when it is excluded; a key present only in a
        // secondary image, never in the original, stays.
        if (primary && options.replaceMetadata) {
            edited = target.exif;
        } else {
            NativeEdits::eraseIf(edited, [&](const Exiv2::Exifdatum& d) {
                const Exiv2::ExifKey key(d.key());
                const bool gone = original.exif.findKey(key) != original.exif.end()
                    && target.exif.findKey(key) == target.exif.end();
                return gone || (options.excludeGPS && NativeEdits::isGps(d));
            });
        }
        // An empty optional tells the rewriter to leave the payload as it is; an empty array tells
        // it to remove the payload.
        if (sameExif(edited, read))
            return std::nullopt;
        if (edited.empty())
            return QByteArray();
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, order == Exiv2::invalidByteOrder ? Exiv2::bigEndian : order, edited);
        if (blob.empty())
            return QByteArray();
        return QByteArray(reinterpret_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.size()));
    };
}

// The first image's XMP packet becomes the target's; others stay.
PayloadEditor xmpEditor(const WritePlan& options, const NativeSet& target)
{
    // Only the primary image's packet is edited. An empty target removes it, an undecodable packet
    // is left alone, and a packet with the same property count as the target is left as read.
    if (options.clearAll || !options.replaceMetadata)
        return nullptr;
    return [&target](const QByteArray& packet, bool primary) -> std::optional<QByteArray> {
        if (!primary)
            return std::nullopt;
        if (target.xmp.empty())
            return QByteArray();
        Exiv2::XmpData read;
        if (Exiv2::XmpParser::decode(read, packet.toStdString()) != 0)
            return std::nullopt;
        if (read.count() == target.xmp.count())
            return std::nullopt;
        return xmpBlob(target.xmp);
    };
}

// HEIF, HEIC and AVIF are never re-encoded: their metadata items are taken
// out or replaced and the coded images keep every byte.
std::optional<QByteArray> rewriteHeif(const QByteArray& bytes, const WritePlan& options, const NativeSet& original,
                                      const NativeSet& target, bool removeProfiles, QString* reason)
{
    // removeProfiles is true only on the colour-profile path. Exceptions thrown while the Exif
    // editor encodes are reported as an Exif write failure.
    HeifBoxRewriter::Options heif;
    heif.removeAllMetadata = options.clearAll;
    heif.removeXmp = options.excludeXMP;
    heif.removeColorProfiles = removeProfiles;
    heif.editExif = exifEditor(options, original, target);
    heif.editXmp = xmpEditor(options, target);
    try {
        HeifBoxRewriter::Result result = HeifBoxRewriter::rewrite(bytes, heif);
        if (!result.bytes)
            setReason(reason,
                      QStringLiteral("the HEIF structure is left as it is, the writer does not rewrite it (")
                          + result.reason + QLatin1Char(')'));
        return result.bytes;
    } catch (const std::exception&) {
        setReason(reason, QStringLiteral("Exiv2 could not write the Exif block"));
        return std::nullopt;
    }
}

// GIF: its comment and XMP extensions are taken out or replaced block by
// block; frames, palettes and timing keep every byte.
std::optional<QByteArray> rewriteGif(const QByteArray& bytes, const WritePlan& options, const NativeSet& target,
                                     QString* reason)
{
    GifBlockRewriter::Options gif;
    gif.removeEverythingElse = options.clearAll;
    // Comment blocks are dropped when everything goes or when the target carries no comment; an
    // empty xmp array leaves no XMP packet.
    gif.removeComments = options.clearAll || target.comment.empty();
    // Written anew even when nothing in it was asked to go: a kept packet loses its fingerprints.
    gif.xmp = target.xmp.empty() ? QByteArray() : XmpPackets::encode(target.xmp);
    GifBlockRewriter::Result result = GifBlockRewriter::rewrite(bytes, gif);
    if (!result.bytes)
        setReason(reason, QStringLiteral("the GIF structure cannot be walked (") + result.reason + QLatin1Char(')'));
    return result.bytes;
}

// getType can throw on bytes it cannot classify, and that counts as not a sidecar.
bool isXmpSidecar(const QByteArray& bytes)
{
    try {
        return Exiv2::ImageFactory::getType(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                            static_cast<long>(bytes.size()))
            == Exiv2::ImageType::xmp;
    } catch (const std::exception&) {
        return false;
    }
}

// An XMP sidecar is nothing but its packet: what the options keep, or a
// packet without properties.
QByteArray sidecarPacket(const WritePlan& options, const NativeSet& target)
{
    // Even a fully cleared sidecar is written as an empty packet, so the output stays a readable
    // XMP file.
    const QByteArray packet = options.clearAll ? QByteArray() : XmpPackets::encode(target.xmp);
    return packet.isEmpty() ? XmpPackets::emptyPacket() : packet;
}

// Exiv2 writes the metadata anew around the unchanged compressed data,
// after what it would leave behind is stripped. `keepMpf`: the file is one
// image of a multi-picture JPEG, whose MPF segment stays.
std::optional<QByteArray> writeLossless(const QByteArray& bytes, const WritePlan& options, const NativeSet& target,
                                        std::unique_ptr<Exiv2::Image> source, bool tiff, const NativeSet& original,
                                        bool keepMpf, QString* reason)
{
    // A TIFF with later pages, or one being fully cleared, is rebuilt page by page. Every other
    // file has the metadata Exiv2 would leave behind stripped first.
    QByteArray working = bytes;
    if (tiff && (options.clearAll || hasLaterPages(original.exif))) {
        TiffPageRebuilder::Options rebuild;
        rebuild.everything = options.clearAll;
        rebuild.xmp = options.excludeXMP;
        rebuild.namePatterns = options.laterPageKeys;
        auto rebuilt = TiffPageRebuilder::rebuild(bytes, rebuild, reason);
        if (!rebuilt)
            return std::nullopt;
        working = *rebuilt;
    } else {
        ImageLeftoverStripper::Options strip;
        strip.xmp = options.excludeXMP;
        strip.everything = options.clearAll;
        // Matches targetMetadata, which drops the HasExtendedXMP pointer whenever metadata is
        // replaced.
        strip.extendedXmp = options.replaceMetadata;
        // Exiv2 writes PNG Exif as a text chunk and would leave a stale eXIf chunk.
        strip.pngExif = true;
        strip.keepMpf = keepMpf;
        strip.pngTextKeywords = removedPngKeywords(bytes, options);
        auto stripped = ImageLeftoverStripper::strip(bytes, strip);
        if (!stripped) {
            setReason(reason, QStringLiteral("the file's structure cannot be walked"));
            return std::nullopt;
        }
        working = *stripped;
    }

    // The already-open source was read from the original bytes, so it is reused only when
    // stripping changed nothing. Otherwise it is dropped and writeWithExiv2 reopens the stripped
    // bytes.
    const bool unchanged = working.size() == bytes.size() && working == bytes;
    if (!unchanged)
        source.reset();
    return writeWithExiv2(working, std::move(source), target,
                          unchanged ? QStringLiteral("not an image Exiv2 can read")
                                    : QStringLiteral("the stripped file cannot be read"),
                          reason);
}

// What shows an Ultra HDR picture as it was meant: the gain map's
// parameters and the primary's directory of the images in the file.
bool isRenderingXmp(const std::string& key)
{
    // A prefix test on the key, the same way isLaterPageGroup tests groups.
    return key.rfind("Xmp.hdrgm.", 0) == 0 || key.rfind("Xmp.Container.", 0) == 0;
}

// Adds only keys that to lacks, so values already in the target win. Callers run it after
// targetMetadata, so these entries survive even a full clear.
void keepRenderingXmp(const Exiv2::XmpData& from, Exiv2::XmpData& to)
{
    for (const auto& datum : from) {
        if (isRenderingXmp(datum.key()) && to.findKey(Exiv2::XmpKey(datum.key())) == to.end())
            to.add(datum);
    }
}

// The directory gives each image after the primary with its length, in file order.
void setContainerLengths(Exiv2::XmpData& xmp, const std::vector<QByteArray>& secondaries)
{
    // Directory entry n maps to secondaries[n - 2], since entry 1 is the primary. For example,
    // Directory[2] gets the size of secondaries[0]; Directory[1] gives -1 and entries past the
    // last image are skipped. The regex is static, so it is compiled once.
    static const QRegularExpression length(
        QStringLiteral("^Xmp\\.Container\\.Directory\\[(\\d+)\\]/Container:Item/Item:Length$"));
    for (auto& datum : xmp) {
        const auto match = length.match(QString::fromStdString(datum.key()));
        if (!match.hasMatch())
            continue;
        const qsizetype image = match.captured(1).toLongLong() - 2;
        if (image >= 0 && image < qsizetype(secondaries.size()))
            datum.setValue(std::to_string(secondaries[size_t(image)].size()));
    }
}

// Entries of `original` that `edited` no longer holds are erased from `target` as well.
template <typename Key, typename Data> void eraseLostFrom(const Data& original, const Data& edited, Data& target)
{
    // Key selects the key type that the data's findKey expects, so one template serves Exif, IPTC
    // and XMP.
    NativeEdits::eraseIf(target, [&](const auto& datum) {
        const Key key(datum.key());
        return original.findKey(key) != original.end() && edited.findKey(key) == edited.end();
    });
}

void eraseLost(const NativeSet& original, const NativeSet& edited, NativeSet& target)
{
    eraseLostFrom<Exiv2::ExifKey>(original.exif, edited.exif, target.exif);
    eraseLostFrom<Exiv2::IptcKey>(original.iptc, edited.iptc, target.iptc);
    eraseLostFrom<Exiv2::XmpKey>(original.xmp, edited.xmp, target.xmp);
}

// A multi-picture JPEG: every image is cleaned on its own like a primary
// image (what the primary loses on a partial clean, the others lose too),
// the gain map keeps what renders it, and the index is rewritten. The
// compressed data of every image keeps its bytes.
std::optional<QByteArray> rewriteMultiPicture(const QByteArray& bytes, const WritePlan& options,
                                              const NativeSet& original, QString* reason)
{
    // Secondary images are cleaned first because their cleaned sizes go into the primary's
    // directory before the primary is written.
    QString why;
    const auto split = MpfRewriter::split(bytes, &why);
    const auto refuse = [&](const QString& text) -> std::optional<QByteArray> {
        setReason(reason, QStringLiteral("the multi-picture structure is left as it is (") + text + QLatin1Char(')'));
        return std::nullopt;
    };
    if (!split)
        return refuse(why);
    NativeSet primaryTarget = targetMetadata(original, options, false, true);
    // Secondary images read their own metadata, so the plan's reading is dropped. Except on a full
    // clear they also start from their own metadata instead of the replacement; eraseLost then
    // removes from each what the primary lost.
    WritePlan secondaryOptions = options;
    secondaryOptions.original.reset();
    if (!options.clearAll) {
        secondaryOptions.replaceMetadata = false;
        secondaryOptions.replacement.reset();
    }
    std::vector<QByteArray> cleaned;
    for (const QByteArray& secondary : split->secondaries) {
        auto source = Exiv2Opener::open(secondary);
        if (!source)
            return refuse(QStringLiteral("a secondary image cannot be read"));
        source->readMetadata();
        const NativeSet own{source->exifData(), source->iptcData(), source->xmpData(), source->comment()};
        NativeSet target = targetMetadata(own, secondaryOptions, false, true);
        if (!options.clearAll)
            eraseLost(original, primaryTarget, target);
        // Fingerprints are dropped again because the restored rendering entries come straight from
        // the image's own XMP.
        keepRenderingXmp(own.xmp, target.xmp);
        XmpPackets::dropFingerprints(target.xmp);
        // keepMpf is true for every part, so each image keeps the MPF segment that
        // MpfRewriter::join relies on.
        auto out = writeLossless(secondary, secondaryOptions, target, std::move(source), false, own, true, reason);
        if (!out)
            return std::nullopt;
        cleaned.push_back(*out);
    }
    keepRenderingXmp(original.xmp, primaryTarget.xmp);
    XmpPackets::dropFingerprints(primaryTarget.xmp);
    setContainerLengths(primaryTarget.xmp, cleaned);
    auto primary = writeLossless(split->primary, options, primaryTarget, nullptr, false, original, true, reason);
    if (!primary)
        return std::nullopt;
    auto joined = MpfRewriter::join(*primary, cleaned, &why);
    if (!joined)
        return refuse(why);
    // Bytes after the last image are kept unless everything is cleared.
    if (!options.clearAll)
        joined->append(split->trailing);
    return joined;
}

// JPEG XL: the metadata boxes go or are edited; the codestream is copied.
std::optional<QByteArray> rewriteJxl(const QByteArray& bytes, const WritePlan& options, const NativeSet& original,
                                     const NativeSet& target, QString* reason)
{
    // The editors are called with primary set, so the container's Exif and XMP are edited as the
    // first image's.
    JxlBoxRewriter::Options jxl;
    jxl.removeAllMetadata = options.clearAll;
    jxl.removeXmp = options.excludeXMP;
    if (const PayloadEditor exif = exifEditor(options, original, target))
        jxl.editExif = [exif](const QByteArray& tiff) { return exif(tiff, true); };
    if (const PayloadEditor xmp = xmpEditor(options, target))
        jxl.editXmp = [xmp](const QByteArray& packet) { return xmp(packet, true); };
    try {
        JxlBoxRewriter::Result result = JxlBoxRewriter::rewrite(bytes, jxl);
        if (!result.bytes)
            setReason(reason,
                      QStringLiteral("the JPEG XL structure is left as it is (") + result.reason + QLatin1Char(')'));
        return result.bytes;
    } catch (const std::exception&) {
        setReason(reason, QStringLiteral("Exiv2 could not write the Exif block"));
        return std::nullopt;
    }
}

// Movies: the items the edited container no longer holds go, by the ids in
// their pseudo keys; the media samples are never touched.
std::optional<QByteArray> rewriteMovie(const QByteArray& bytes, const WritePlan& options, QString* reason)
{
    Mp4BoxRewriter::Options movie;
    movie.removeAll = options.clearAll;
    movie.removeXmp = options.excludeXMP;
    movie.removeLocation = options.excludeGPS;
    if (!options.clearAll && options.replaceMetadata) {
        const auto idOf = [](const std::string& key) {
            const QString text = QString::fromStdString(key);
            return text.startsWith(nativekeys::moviePrefix) ? text.section(QLatin1Char('.'), 1, 1) : QString();
        };
        QSet<QString> kept;
        if (options.replacement) {
            for (const ImageMetadataPseudoEntry& entry : options.replacement->native().pseudo)
                kept.insert(idOf(entry.key));
        }
        QSet<QString> all;
        if (options.original) {
            for (const ImageMetadataPseudoEntry& entry : options.original->native().pseudo)
                all.insert(idOf(entry.key));
        } else if (const auto listing = Mp4BoxRewriter::read(bytes); listing.items) {
            for (const Mp4BoxRewriter::Item& item : *listing.items)
                all.insert(item.id);
        }
        all.remove(QString());
        movie.removeIds = all - kept;
    }
    Mp4BoxRewriter::Result result = Mp4BoxRewriter::rewrite(bytes, movie);
    if (!result.bytes)
        setReason(reason, QStringLiteral("the movie is left as it is (") + result.reason + QLatin1Char(')'));
    return result.bytes;
}

} // namespace

// Types without a type, box files and XMP sidecars are left to other paths. Any other type
// qualifies only if Exiv2 reports read-write access to its Exif, and a throwing getType counts as
// no.
bool ImageWriter::canCopyLosslessly(const QByteArray& bytes)
{
    ensureExiv2();
    try {
        const int type = Exiv2::ImageFactory::getType(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                                      static_cast<long>(bytes.size()));
        if (type == Exiv2::ImageType::none || type == Exiv2::ImageType::bmff || type == Exiv2::ImageType::xmp)
            return false;
        return Exiv2::ImageFactory::checkMode(type, Exiv2::mdExif) == Exiv2::amReadWrite;
    } catch (const std::exception&) {
        return false;
    }
}

bool ImageWriter::rewritesBoxes(const QByteArray& bytes)
{
    return HeifBoxRewriter::isHeifFamily(bytes) || JxlBoxRewriter::isJxlContainer(bytes)
        || Mp4BoxRewriter::isMp4Family(bytes);
}

// True if either the image data can be kept or libvips can re-encode the type.
bool ImageWriter::canWrite(const QByteArray& bytes)
{
    return keepsImageData(bytes) || ImageReencoder::canReencode(bytes);
}

bool ImageWriter::keepsImageData(const QByteArray& bytes)
{
    return canCopyLosslessly(bytes) || rewritesBoxes(bytes) || GifBlockRewriter::isGif(bytes) || isXmpSidecar(bytes);
}

// A type the writer cannot handle returns Way::none with no bytes and an empty reason. The profile
// path is taken only when clearing is asked for and a profile exists; otherwise the way reported
// follows keepsImageData, which matches copyImage's dispatch.
ImageWriter::Result ImageWriter::write(const QByteArray& bytes, const WritePlan& plan)
{
    Result result;
    if (!canWrite(bytes))
        return result;
    if (plan.clearColourProfiles && plan.hasColourProfile) {
        result.way = Way::dropProfile;
        result.bytes = reencodeWithoutProfile(bytes, &result.reason);
    } else {
        result.way = keepsImageData(bytes) ? Way::copy : Way::reencode;
        result.bytes = copyImage(bytes, plan, &result.reason);
    }
    return result;
}

std::optional<QByteArray> ImageWriter::copyImage(const QByteArray& bytes, const WritePlan& options, QString* reason)
{
    ensureExiv2();
    // Movies are sent to their rewriter before Exiv2 parses anything.
    if (Mp4BoxRewriter::isMp4Family(bytes))
        return rewriteMovie(bytes, options, reason);
    try {
        const bool lossless = canCopyLosslessly(bytes);
        std::unique_ptr<Exiv2::Image> source;
        NativeSet original;
        bool tiff = false;
        // Exiv2 cannot read every type it is handed here (HEIF Exif through
        // libheif, for one): the source's reading is the one that counts.
        if (options.original) {
            const ImageMetadata::Native& read = options.original->native();
            original = NativeSet{read.exif, read.iptc, read.xmp, read.comment};
            // Only the type is detected here; the metadata comes from the plan.
            tiff = Exiv2::ImageFactory::getType(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                                static_cast<long>(bytes.size()))
                == Exiv2::ImageType::tiff;
        } else {
            source = Exiv2Opener::open(bytes);
            if (!source) {
                setReason(reason, QStringLiteral("not an image Exiv2 can read"));
                return std::nullopt;
            }
            source->readMetadata();
            original = NativeSet{source->exifData(), source->iptcData(), source->xmpData(), source->comment()};
            tiff = source->imageType() == Exiv2::ImageType::tiff;
            if (const auto gif = GifBlockRewriter::read(bytes)) {
                // Exiv2 reads nothing from a GIF.
                original.comment = gif->comments.join(QLatin1Char('\n')).toStdString();
                // The decode result is not checked, so an undecodable packet leaves the original's
                // XMP as far as it was decoded.
                Exiv2::XmpParser::decode(original.xmp, gif->xmp.toStdString());
            }
        }

        // Box files, GIFs and sidecars are dispatched before the lossless check. Otherwise, for
        // types canCopyLosslessly rejects, they would fall into the re-encoder.
        if (HeifBoxRewriter::isHeifFamily(bytes))
            return rewriteHeif(bytes, options, original, targetMetadata(original, options, false, true), false, reason);
        if (GifBlockRewriter::isGif(bytes))
            return rewriteGif(bytes, options, targetMetadata(original, options, false, true), reason);
        if (isXmpSidecar(bytes))
            return sidecarPacket(options, targetMetadata(original, options, false, true));
        if (JxlBoxRewriter::isJxlContainer(bytes))
            return rewriteJxl(bytes, options, original, targetMetadata(original, options, false, true), reason);
        // Only a type Exiv2 cannot write gets here; its target Exif and XMP go to the re-encoder
        // as blobs.
        if (!lossless) {
            const NativeSet target = targetMetadata(original, options, false, true);
            ImageReencoder::Blobs blobs{exifBlob(target.exif), xmpBlob(target.xmp), true};
            return ImageReencoder::reencode(bytes, blobs, reason);
        }

        if (ImageLeftoverStripper::isJpeg(bytes) && MpfRewriter::hasSecondaryImages(bytes))
            return rewriteMultiPicture(bytes, options, original, reason);
        // Only this path passes the TIFF flag to targetMetadata, because only writeLossless
        // rebuilds TIFF pages.
        return writeLossless(bytes, options, targetMetadata(original, options, tiff, true), std::move(source), tiff,
                             original, false, reason);
    } catch (const std::exception&) {
        setReason(reason, QStringLiteral("Exiv2 could not write the metadata"));
        return std::nullopt;
    }
}

std::optional<QByteArray> ImageWriter::reencodeWithoutProfile(const QByteArray& bytes, QString* reason)
{
    ensureExiv2();
    if (HeifBoxRewriter::isHeifFamily(bytes))
        return rewriteHeif(bytes, WritePlan::forClearAll(), NativeSet(), NativeSet(), true, reason);
    try {
        auto source = Exiv2Opener::open(bytes);
        if (!source) {
            setReason(reason, QStringLiteral("not an image Exiv2 can read"));
            return std::nullopt;
        }
        source->readMetadata();
        const NativeSet original{source->exifData(), source->iptcData(), source->xmpData(), source->comment()};
        // With clearAll, no thumbnail and keepProfile false, the target holds only the kept keys
        // the original had. For example, an original with Orientation 6, GPS, Artist and a profile
        // gives a target of just Orientation 6.
        WritePlan none;
        none.replaceMetadata = true;
        none.embedThumbnail = false;
        none.clearAll = true;
        const bool tiff = source->imageType() == Exiv2::ImageType::tiff;
        const NativeSet target = targetMetadata(original, none, tiff, false);

        // The rebuild drops every page's profile, metadata and XMP; Exiv2 then writes the small
        // target set into the result.
        if (tiff) {
            // Lossless for TIFF: the pages are copied without their profiles.
            TiffPageRebuilder::Options rebuild;
            rebuild.everything = true;
            rebuild.colorProfile = true;
            rebuild.xmp = true;
            auto rebuilt = TiffPageRebuilder::rebuild(bytes, rebuild, reason);
            if (!rebuilt)
                return std::nullopt;
            return writeWithExiv2(*rebuilt, nullptr, target, QStringLiteral("the rebuilt file cannot be read"), reason);
        }
        // When Exiv2 can write the type, the re-encode gets no blobs and Exiv2 overwrites its Exif
        // afterwards. Otherwise the target Exif goes in as a blob, and the re-encoded bytes are
        // final.
        const bool exiv2Writes = canCopyLosslessly(bytes);
        ImageReencoder::Blobs blobs;
        if (!exiv2Writes)
            blobs.exif = exifBlob(target.exif);
        auto encoded = ImageReencoder::reencode(bytes, blobs, reason);
        if (!encoded || !exiv2Writes)
            return encoded;
        // libvips writes a default Exif block of its own: keep only what shows
        // the picture as it was.
        return writeWithExiv2(*encoded, nullptr, target, QStringLiteral("the re-encoded file cannot be read"), reason);
    } catch (const std::exception&) {
        setReason(reason, QStringLiteral("the image could not be re-encoded"));
        return std::nullopt;
    }
}
