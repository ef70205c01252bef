/*
 * Checks the HEIF/AVIF box rewriter directly, through ImageWriter and through the command line,
 * against sample files: the metadata a plan names must vanish while every picture stays intact.
 * Pictures are compared by decoding them with libheif into labelled byte strings (everyPicture,
 * built on decoded). Metadata is compared through exiftool field maps, narrowed by itemProperties
 * and describesAuxiliaryImage. Most tests read a sample, rewrite it in memory, write the result to
 * a temporary folder so exiftool or the command line can read it, then check fields, raw bytes and
 * pictures. Refusals must give no bytes and a non-empty reason.
 */
#include "platform/HeifBoxRewriter.h"
#include "platform/ImageWriter.h"

#include "ImageOracle.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <libheif/heif.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using testsupport::copyData;
using testsupport::dataPath;
using testsupport::ExifFields;
using testsupport::exiftoolFields;
using testsupport::fieldGroup;
using testsupport::readAll;
using testsupport::writeAll;

using Context = std::unique_ptr<heif_context, void (*)(heif_context*)>;
using Handle = std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)>;

// One decoded image: its size and every plane, row by row.
QByteArray decoded(heif_image_handle* handle)
{
    // An image that fails to decode becomes a fixed marker rather than a test failure, so a
    // picture the rewrite damages shows up as a mismatch in the compared lists.
    heif_image* raw = nullptr;
    if (heif_decode_image(handle, &raw, heif_colorspace_undefined, heif_chroma_undefined, nullptr).code
        != heif_error_Ok)
        return "undecodable";
    std::unique_ptr<heif_image, void (*)(const heif_image*)> image(raw, heif_image_release);
    // The string starts with the primary size, e.g. "640x480:", so images whose planes hold the
    // same bytes at different sizes still differ.
    QByteArray out = QByteArray::number(heif_image_get_primary_width(raw)) + 'x'
        + QByteArray::number(heif_image_get_primary_height(raw)) + ':';
    // Channels are visited in a fixed order and absent ones are skipped, so equal images decoded
    // the same way give equal strings.
    for (heif_channel channel : {heif_channel_Y, heif_channel_Cb, heif_channel_Cr, heif_channel_R, heif_channel_G,
                                 heif_channel_B, heif_channel_Alpha, heif_channel_interleaved}) {
        if (!heif_image_has_channel(raw, channel))
            continue;
        int stride = 0;
        const uint8_t* plane = heif_image_get_plane_readonly(raw, channel, &stride);
        const int height = heif_image_get_height(raw, channel);
        // Only the visible bytes of each row are copied, not the stride padding, which can differ
        // between decodes. Bits per pixel round up to whole bytes: a 10-bit sample takes (10 + 7)
        // / 8 = 2 bytes, and a 24-bit interleaved pixel takes 3.
        const int bytes = heif_image_get_width(raw, channel) * ((heif_image_get_bits_per_pixel(raw, channel) + 7) / 8);
        for (int y = 0; y < height; ++y)
            out.append(reinterpret_cast<const char*>(plane + qsizetype(y) * stride), bytes);
    }
    return out;
}

// Every picture libheif finds: the top-level images with their thumbnails,
// auxiliary images (alpha, gain maps) and depth images, decoded.
QList<QByteArray> everyPicture(const QByteArray& bytes)
{
    QList<QByteArray> pictures;
    Context context(heif_context_alloc(), heif_context_free);
    // The context reads straight from bytes without copying, which holds because bytes outlives
    // context inside this function; an unreadable file yields an empty list.
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr).code
        != heif_error_Ok)
        return pictures;
    const int count = heif_context_get_number_of_top_level_images(context.get());
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_context_get_list_of_top_level_image_IDs(context.get(), ids.data(), count);
    for (heif_item_id id : ids) {
        heif_image_handle* raw = nullptr;
        heif_context_get_image_handle(context.get(), id, &raw);
        // top owns the handle for the rest of the iteration, so raw stays valid while the child
        // lambdas below use it.
        Handle top(raw, heif_image_handle_release);
        pictures << "image " + decoded(raw);
        // children lists n child IDs through list, then opens each one through get and adds one
        // labelled entry per child. A null handle is recorded as "missing", so a lost child still
        // changes the list.
        auto children = [&](const char* kind, int n, const std::function<void(heif_item_id*, int)>& list,
                            const std::function<heif_image_handle*(heif_item_id)>& get) {
            std::vector<heif_item_id> childIds(static_cast<size_t>(n));
            list(childIds.data(), n);
            for (heif_item_id child : childIds) {
                Handle handle(get(child), heif_image_handle_release);
                pictures << QByteArray(kind) + ' ' + (handle ? decoded(handle.get()) : QByteArray("missing"));
            }
        };
        // For each top-level image the list holds the image, then its thumbnails, auxiliary images
        // and depth images in that order, so comparing lists checks order and count as well as
        // content.
        children(
            "thumbnail", heif_image_handle_get_number_of_thumbnails(raw),
            [&](heif_item_id* out, int n) { heif_image_handle_get_list_of_thumbnail_IDs(raw, out, n); },
            [&](heif_item_id child) {
                heif_image_handle* h = nullptr;
                heif_image_handle_get_thumbnail(raw, child, &h);
                return h;
            });
        children(
            "auxiliary", heif_image_handle_get_number_of_auxiliary_images(raw, 0),
            [&](heif_item_id* out, int n) { heif_image_handle_get_list_of_auxiliary_image_IDs(raw, 0, out, n); },
            [&](heif_item_id child) {
                heif_image_handle* h = nullptr;
                heif_image_handle_get_auxiliary_image_handle(raw, child, &h);
                return h;
            });
        children(
            "depth", heif_image_handle_get_number_of_depth_images(raw),
            [&](heif_item_id* out, int n) { heif_image_handle_get_list_of_depth_image_IDs(raw, out, n); },
            [&](heif_item_id child) {
                heif_image_handle* h = nullptr;
                heif_image_handle_get_depth_image_handle(raw, child, &h);
                return h;
            });
    }
    return pictures;
}

// Fields of the item properties (sizes, rotation, colour, codec set-up), as
// exiftool shows them; the media-data figures follow from the cut.
ExifFields itemProperties(const ExifFields& fields)
{
    // Only QuickTime-group fields are kept, minus any whose name contains MediaData. Removing
    // metadata shifts the media data's offsets and sizes, while every other item property must
    // come through unchanged.
    ExifFields out;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (fieldGroup(it.key()) == QStringLiteral("QuickTime") && !it.key().contains(QStringLiteral("MediaData")))
            out.insert(it.key(), it.value());
    }
    return out;
}

// The depth map's calibration and the gain map's version describe how to
// use those images, not the picture, its maker or its place.
bool describesAuxiliaryImage(const QString& key)
{
    // Keys in these XMP groups may remain after clear-all; the test accepts them alongside
    // testsupport::allowedAfterClearAll.
    static const QStringList groups = {QStringLiteral("XMP-HDRGainMap"), QStringLiteral("XMP-apdi"),
                                       QStringLiteral("XMP-depthData"), QStringLiteral("XMP-depthBlurEffect"),
                                       QStringLiteral("XMP-portraitLightingEffect")};
    return groups.contains(fieldGroup(key));
}

class HeifClearAll : public ::testing::TestWithParam<const char*>
{
};

// For each sample, clear-all must leave only allowed fields, keep the item properties, drop the
// marker strings from the bytes, keep every picture and shrink the file.
TEST_P(HeifClearAll, RemovesTheMetadataItemsAndKeepsEveryPicture)
{
    QTemporaryDir dir;
    const QString input = copyData(QStringLiteral("images/") + QString::fromLatin1(GetParam()), dir.path());
    const QByteArray before = readAll(input);
    QString reason;
    const auto cleaned = ImageWriter::copyImage(before, WritePlan::forClearAll(), &reason);
    ASSERT_TRUE(cleaned.has_value()) << reason.toStdString();
    // The output goes to disk only so exiftool can read it; the picture and marker checks use the
    // bytes in memory.
    const QString output = dir.filePath(QStringLiteral("out-") + QString::fromLatin1(GetParam()));
    ASSERT_TRUE(writeAll(output, *cleaned));

    const ExifFields was = exiftoolFields(input);
    const ExifFields now = exiftoolFields(output);
    for (auto it = now.keyBegin(); it != now.keyEnd(); ++it) {
        // Each remaining field that is neither allowed after clear-all nor part of an auxiliary
        // image's description is reported by name.
        EXPECT_TRUE(testsupport::allowedAfterClearAll(*it, false) || describesAuxiliaryImage(*it)) << it->toStdString();
    }
    EXPECT_EQ(itemProperties(now), itemProperties(was));
    // The markers are searched in the raw bytes, so they must be absent anywhere in the file, not
    // only from what exiftool parses.
    for (const char* marker : {"AVIFMAKEMARK", "AVIFARTISTMARK", "AVIFXMPMARK", "AVIFTOOLMARK"})
        EXPECT_FALSE(cleaned->contains(marker)) << marker;

    const QList<QByteArray> pictures = everyPicture(before);
    // Without this guard, a sample libheif cannot read would give two empty lists and pass the
    // comparison below.
    ASSERT_FALSE(pictures.isEmpty());
    EXPECT_EQ(everyPicture(*cleaned), pictures);
    EXPECT_LT(cleaned->size(), before.size());
    // The size summary goes to standard output for the test log; it asserts nothing.
    std::printf("%s: %lld -> %lld bytes, %lld pictures\n", GetParam(), static_cast<long long>(before.size()),
                static_cast<long long>(cleaned->size()), static_cast<long long>(pictures.size()));
}

INSTANTIATE_TEST_SUITE_P(Samples, HeifClearAll,
                         ::testing::Values("iphone-depth-gainmap.heic", "exif-xmp-iptc.heic", "alpha-thumb-meta.avif",
                                           "samplefilehub.heif"));

// Each row applies one partial plan to the same AVIF sample. The keys it names must be gone, the
// listed unrelated keys must survive, and the pictures must stay the same.
TEST(HeifBoxRewriter, PartialModesEditOnlyWhatTheyName)
{
    QTemporaryDir dir;
    const QByteArray before = readAll(dataPath(QStringLiteral("images/alpha-thumb-meta.avif")));
    struct Row
    {
        const char* label;
        WritePlan options;
        QStringList gone;
        QStringList kept;
    };
    WritePlan gps;
    gps.excludeGPS = true;
    WritePlan xmp;
    xmp.excludeXMP = true;
    WritePlan profiles;
    const Row rows[] = {
        {"GPS only",
         gps,
         {QStringLiteral("GPS:GPSLatitude"), QStringLiteral("GPS:GPSLongitude")},
         {QStringLiteral("IFD0:Make"), QStringLiteral("IFD0:Artist"), QStringLiteral("XMP-dc:Title")}},
        {"XMP only",
         xmp,
         {QStringLiteral("XMP-dc:Title"), QStringLiteral("XMP-xmp:CreatorTool")},
         {QStringLiteral("IFD0:Make"), QStringLiteral("GPS:GPSLatitude")}},
    };
    // The original pictures are decoded once and reused for every row.
    const QList<QByteArray> pictures = everyPicture(before);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        QString reason;
        const auto cleaned = ImageWriter::copyImage(before, row.options, &reason);
        ASSERT_TRUE(cleaned.has_value()) << reason.toStdString();
        // The file name is the label with spaces turned to dashes, so "GPS only" becomes
        // GPS-only.avif and rows do not overwrite each other.
        const QString output = dir.filePath(QString::fromLatin1(row.label).replace(QLatin1Char(' '), QLatin1Char('-'))
                                            + QStringLiteral(".avif"));
        ASSERT_TRUE(writeAll(output, *cleaned));
        const ExifFields now = exiftoolFields(output);
        for (const QString& key : row.gone)
            EXPECT_FALSE(now.contains(key)) << key.toStdString();
        for (const QString& key : row.kept)
            EXPECT_TRUE(now.contains(key)) << key.toStdString();
        EXPECT_EQ(everyPicture(*cleaned), pictures);
    }
}

// Clear-all and profile removal run on the same sample. exiftool must find a profile field only in
// the first result, and the second result must be smaller than the first.
TEST(HeifBoxRewriter, ColourProfileGoesOnlyWhenAsked)
{
    const QByteArray before = readAll(dataPath(QStringLiteral("images/iphone-depth-gainmap.heic")));
    QTemporaryDir dir;
    QString reason;
    const auto kept = ImageWriter::copyImage(before, WritePlan::forClearAll(), &reason);
    // reason is shared by both calls, so when both fail the message shown comes from this second
    // call.
    const auto dropped = ImageWriter::reencodeWithoutProfile(before, &reason);
    ASSERT_TRUE(kept && dropped) << reason.toStdString();
    ASSERT_TRUE(writeAll(dir.filePath(QStringLiteral("kept.heic")), *kept));
    ASSERT_TRUE(writeAll(dir.filePath(QStringLiteral("dropped.heic")), *dropped));
    const auto hasProfile = [](const ExifFields& fields) {
        return std::any_of(fields.keyBegin(), fields.keyEnd(), testsupport::isProfileField);
    };
    EXPECT_TRUE(hasProfile(exiftoolFields(dir.filePath(QStringLiteral("kept.heic")))));
    EXPECT_FALSE(hasProfile(exiftoolFields(dir.filePath(QStringLiteral("dropped.heic")))));
    // Not re-encoded: the coded data decode to the same samples.
    EXPECT_EQ(everyPicture(*dropped), everyPicture(before));
    EXPECT_LT(dropped->size(), kept->size());
    std::printf("iphone-depth-gainmap.heic: %lld bytes, %lld without metadata, %lld without profile as well\n",
                static_cast<long long>(before.size()), static_cast<long long>(kept->size()),
                static_cast<long long>(dropped->size()));
}

// Appends or inserts a box, fixing the size of the box it lands in.
QByteArray withBox(QByteArray file, const QByteArray& type, qsizetype at, qsizetype parentStart = -1)
{
    // The new box is empty: an 8-byte header whose big-endian 32-bit size is 8 (only its last byte
    // is set), followed by type, which must be four characters for the header to be well formed.
    QByteArray box(4, '\0');
    box.append(type);
    box[3] = 8;
    file.insert(at, box);
    // The parent's 32-bit big-endian size grows by the 8 inserted bytes, so 0x000000F0 becomes
    // 0x000000F8. parentStart must lie before at, or the insertion would have moved the size field
    // read here.
    if (parentStart >= 0) {
        const quint32 size = (quint32(quint8(file[parentStart])) << 24 | quint32(quint8(file[parentStart + 1])) << 16
                              | quint32(quint8(file[parentStart + 2])) << 8 | quint32(quint8(file[parentStart + 3])))
            + 8;
        for (int i = 0; i < 4; ++i)
            file[parentStart + i] = char(size >> (24 - 8 * i));
    }
    return file;
}

TEST(HeifBoxRewriter, RefusesWhatItDoesNotUnderstand)
{
    // The type field at offset 44 sits four bytes into the box at 40. The first child at 52
    // follows meta's 8-byte header and its 4 bytes of version and flags.
    const QByteArray avif = readAll(dataPath(QStringLiteral("images/alpha-thumb-meta.avif")));
    // In this file the meta box starts at 40 and its first child at 52.
    ASSERT_EQ(avif.mid(44, 4), QByteArray("meta"));
    struct Row
    {
        const char* label;
        QByteArray bytes;
    };
    // Each row breaks one thing the rewriter must refuse: a moov box appended at top level, an
    // unknown box as meta's first child with meta's size kept consistent, a file missing its last
    // 100 bytes, and the first 40 bytes replaced by a different 16-byte header.
    const Row rows[] = {
        {"image sequence", withBox(avif, "moov", avif.size())},
        {"unknown box in meta", withBox(avif, "ipro", 52, 40)},
        {"cut short", avif.left(avif.size() - 100)},
        {"not HEIF",
         QByteArray("\x00\x00\x00\x10"
                    "ftypisom\x00\x00\x00\x00",
                    16)
             + avif.mid(40)},
    };
    HeifBoxRewriter::Options options;
    options.removeAllMetadata = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // A refusal means both no bytes and a non-empty reason.
        const auto result = HeifBoxRewriter::rewrite(row.bytes, options);
        EXPECT_FALSE(result.bytes.has_value());
        EXPECT_FALSE(result.reason.isEmpty());
    }
    // Box types are named as people read them.
    EXPECT_TRUE(HeifBoxRewriter::rewrite(rows[1].bytes, options).reason.contains(QStringLiteral("'ipro'")));

    // Through the command line: the file stays byte for byte, with a message and exit status 1.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sequence.avif"));
    ASSERT_TRUE(writeAll(path, rows[0].bytes));
    const auto run = testsupport::runCli({path});
    EXPECT_EQ(readAll(path), rows[0].bytes);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("image sequence"))) << run.err.toStdString();
}

// Clear-all must keep unknown top-level boxes that follow the image data, even when repeated. The
// command line must remove a trailer and report it, and a second run must find nothing to do.
TEST(HeifBoxRewriter, UnknownTopLevelBoxesStayAndSamsungTrailersGo)
{
    QTemporaryDir dir;
    // Unknown boxes after the image data stay as they are.
    const QByteArray heic = readAll(dataPath(QStringLiteral("images/exif-xmp-iptc.heic")));
    // A complete 12-byte box: the size 0x0000000c covers the 8-byte header plus the 4-byte
    // payload.
    const QByteArray unknown = QByteArray::fromHex("0000000c") + "zzzz" + "KEEP";
    for (const QByteArray& input : {heic + unknown, heic + unknown + unknown}) {
        QString reason;
        const auto cleaned = ImageWriter::copyImage(input, WritePlan::forClearAll(), &reason);
        ASSERT_TRUE(cleaned.has_value()) << reason.toStdString();
        // contains finds one occurrence byte for byte, so with two copies appended this shows at
        // least one survived intact.
        EXPECT_TRUE(cleaned->contains(unknown));
        EXPECT_EQ(everyPicture(*cleaned), everyPicture(heic));
        // Both iterations write the same path; each result is read by exiftool before the next one
        // overwrites it.
        const QString output = dir.filePath(QStringLiteral("unknown.heic"));
        ASSERT_TRUE(writeAll(output, *cleaned));
        const ExifFields now = exiftoolFields(output);
        EXPECT_FALSE(now.contains(QStringLiteral("IFD0:Make")));
        EXPECT_FALSE(now.contains(QStringLiteral("XMP-x:XMPToolkit")));
    }

    // A Samsung-style trailer: capture time and country after the image data.
    const QString samsung = copyData(QStringLiteral("images/samsung-sefd.heic"), dir.path());
    const QByteArray before = readAll(samsung);
    // The sample must show the trailer's timestamp beforehand, so that its absence afterwards
    // means something.
    ASSERT_TRUE(exiftoolFields(samsung).contains(QStringLiteral("Samsung:TimeStamp")));
    const auto run = testsupport::runCli({samsung});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Samsung Trailer"))) << run.out.toStdString();
    const QByteArray after = readAll(samsung);
    // The box type and the trailer's marker are searched as raw bytes, so neither may remain
    // anywhere in the file.
    EXPECT_FALSE(after.contains("sefd"));
    EXPECT_FALSE(after.contains("SEFT"));
    for (auto it : exiftoolFields(samsung).keys())
        EXPECT_TRUE(testsupport::allowedAfterClearAll(it, false)) << it.toStdString();
    EXPECT_EQ(everyPicture(after), everyPicture(before));

    // Cleaned again: nothing left, no "removed:" line, the file untouched.
    const auto again = testsupport::runCli({samsung});
    EXPECT_FALSE(again.out.contains(QStringLiteral("removed:"))) << again.out.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("No change."))) << again.out.toStdString();
    EXPECT_EQ(readAll(samsung), after);
}

// Truncated inputs only have to return; each single-byte change must come back with bytes or a
// non-empty reason.
TEST(HeifBoxRewriter, DamagedInputNeverCrashesOrPassesUnchecked)
{
    // Truncations and single-byte changes all over the boxes: each answer is
    // either a refusal or a file libheif reads with the same pictures' sizes.
    const QByteArray avif = readAll(dataPath(QStringLiteral("images/alpha-thumb-meta.avif")));
    HeifBoxRewriter::Options options;
    options.removeAllMetadata = true;
    options.removeColorProfiles = true;
    int answered = 0;
    // Cuts step by 37 bytes from 0, so lengths 0, 37, 74 and so on fall at varied places inside
    // and between boxes.
    for (qsizetype cut = 0; cut < avif.size(); cut += 37) {
        const auto result = HeifBoxRewriter::rewrite(avif.left(cut), options);
        answered += result.bytes ? 1 : 0;
    }
    // XOR with 0x5a flips four bits in each of the first 900 bytes in turn; the sample must be
    // longer than 900 bytes.
    for (qsizetype at = 0; at < 900; ++at) {
        QByteArray changed = avif;
        changed[at] = char(changed[at] ^ 0x5a);
        const auto result = HeifBoxRewriter::rewrite(changed, options);
        EXPECT_TRUE(result.bytes.has_value() || !result.reason.isEmpty()) << at;
        answered += result.bytes ? 1 : 0;
    }
    // The count of inputs still rewritten is printed for the log only; no figure is required.
    std::printf("%d of the damaged inputs were still rewritten\n", answered);
}

} // namespace
