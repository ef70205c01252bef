/*
 * Checks the MP4 and QuickTime box rewriter, both through the command-line program and directly.
 * Clearing must leave no descriptive item visible to exiftool, ffprobe or a raw byte search, while
 * ffmpeg's per-packet digests stay identical. Key lists must remove only the named items. The
 * media data must stay where it was, fragmented movies must be refused with a reason and an
 * untouched file, and damaged input must give a refusal or an output whose media bytes are
 * unchanged. isMp4Family and mimeType are checked against other box-based formats.
 */
#include "platform/Mp4BoxRewriter.h"

#include "ImageOracle.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using testsupport::copyData;
using testsupport::dataPath;
using testsupport::ExifFields;
using testsupport::exiftoolFields;
using testsupport::fieldGroup;
using testsupport::readAll;
using testsupport::writeAll;

// Every decoded video frame and audio packet, by ffmpeg.
QString frameDigests(const QString& path)
{
    // framemd5 prints one digest line per decoded packet, each starting with its stream index, so
    // any change to the media changes some line.
    const auto result = testsupport::run(QStringLiteral("ffmpeg"),
                                         {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                          QStringLiteral("-f"), QStringLiteral("framemd5"), QStringLiteral("-")});
    // On failure the text is "ffmpeg failed: " followed by ffmpeg's errors, so the assertion
    // message shows them.
    return result.exitCode == 0 ? result.out : QStringLiteral("ffmpeg failed: ") + result.err;
}

// The tags ffprobe reports for the container and its streams.
QString probeTags(const QString& path)
{
    const auto result = testsupport::run(QStringLiteral("ffprobe"),
                                         {QStringLiteral("-v"), QStringLiteral("error"),
                                          QStringLiteral("-show_entries"), QStringLiteral("format_tags:stream_tags"),
                                          path});
    // Only standard output is returned, so errors from ffprobe never count as tags.
    return result.out;
}

// Groups exiftool gives to descriptive movie metadata.
bool descriptive(const QString& key, const QString& value)
{
    // A derived field counts only when its key mentions GPS.
    if (testsupport::isDerivedField(key) && !key.contains(QStringLiteral("GPS")))
        return false;
    static const QStringList groups = {QStringLiteral("UserData"), QStringLiteral("ItemList"), QStringLiteral("Keys"),
                                       QStringLiteral("Samsung")};
    if (groups.contains(fieldGroup(key)) || fieldGroup(key).startsWith(QStringLiteral("XMP")))
        return true;
    // Any other key ending in Date counts unless it holds the all-zero date. For example, a
    // CreateDate of "0000:00:00 00:00:00" may remain after clearing.
    if (key.endsWith(QStringLiteral("Date")))
        return value != QStringLiteral("0000:00:00 00:00:00");
    // Anything else is descriptive only if its key mentions GPS.
    return key.contains(QStringLiteral("GPS"));
}

class MovieClearAll : public ::testing::TestWithParam<const char*>
{
};

TEST_P(MovieClearAll, RemovesEveryItemAndKeepsEveryFrame)
{
    QTemporaryDir dir;
    const QString input = copyData(QStringLiteral("images/") + QString::fromLatin1(GetParam()), dir.path());
    const QByteArray before = readAll(input);
    const QString framesBefore = frameDigests(input);
    // A digest line for stream 0 proves that ffmpeg decoded the original, so the later comparison
    // is between two real decodes.
    ASSERT_TRUE(framesBefore.contains(QStringLiteral("0,"))) << framesBefore.toStdString();

    QElapsedTimer timer;
    timer.start();
    // The command line gets the file alone and cleans it in place; the timer covers the whole
    // process run.
    const auto run = testsupport::runCli({input});
    const qint64 elapsed = timer.elapsed();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Cleaned."))) << run.out.toStdString();

    const ExifFields now = exiftoolFields(input);
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        EXPECT_FALSE(descriptive(it.key(), it.value())) << it.key().toStdString() << " = " << it.value().toStdString();
    const QString tags = probeTags(input);
    // ffprobe's format and stream tags must carry none of these names.
    for (const char* marker : {"location", "make", "model", "NIXARTIST", "NIXTITLE", "creation_time"})
        EXPECT_FALSE(tags.contains(QLatin1String(marker))) << marker << " in " << tags.toStdString();
    const QByteArray after = readAll(input);
    // The raw search fails on a marker anywhere in the file, whatever box might still hold it.
    for (const char* marker : {"NIXMAKE", "NIXMODEL", "NIXARTIST", "NIXTITLE", "NIXCOMMENT", "NIXCREATOR"})
        EXPECT_FALSE(after.contains(marker)) << marker;
    EXPECT_EQ(frameDigests(input), framesBefore);
    std::printf("%s: %lld -> %lld bytes, %lld ms through the command line\n", GetParam(),
                static_cast<long long>(before.size()), static_cast<long long>(after.size()),
                static_cast<long long>(elapsed));
}

// A movie whose metadata sit in front of the media (MP4 with faststart, MOV
// as exiftool leaves it) and one whose movie box comes last (M4A).
INSTANTIATE_TEST_SUITE_P(Samples, MovieClearAll,
                         ::testing::Values("location-keys-xmp.mp4", "location-udta.mov", "voice-memo.m4a"));

TEST(Mp4BoxRewriter, MediaDataNeverMoves)
{
    for (const char* name : {"location-keys-xmp.mp4", "voice-memo.m4a"}) {
        SCOPED_TRACE(name);
        const QByteArray before = readAll(dataPath(QStringLiteral("images/") + QString::fromLatin1(name)));
        Mp4BoxRewriter::Options all;
        all.removeAll = true;
        const auto result = Mp4BoxRewriter::rewrite(before, all);
        ASSERT_TRUE(result.bytes.has_value()) << result.reason.toStdString();
        // Start of the mdat box: four bytes before its type, where its size field sits.
        const qsizetype mdat = before.indexOf("mdat") - 4;
        const QByteArray media = before.mid(mdat);
        // moov in front of the media keeps its size; a trailing moov shrinks.
        if (before.indexOf("moov") < mdat) {
            EXPECT_EQ(result.bytes->size(), before.size());
            EXPECT_EQ(result.bytes->mid(mdat, media.size()), before.mid(mdat, media.size()));
        } else {
            EXPECT_LT(result.bytes->size(), before.size());
            EXPECT_EQ(result.bytes->left(before.indexOf("moov") - 4), before.left(before.indexOf("moov") - 4));
        }
    }
}

TEST(Mp4BoxRewriter, KeysRemoveNamedItemsOnly)
{
    QTemporaryDir dir;
    struct Row
    {
        const char* keys;
        QStringList gone;
        QStringList kept;
    };
    // Each row pairs the items to remove with neighbours that must stay, e.g. removing Make must
    // not touch Model.
    const Row rows[] = {
        {"Make,Title",
         {QStringLiteral("Keys:Make"), QStringLiteral("ItemList:Title")},
         {QStringLiteral("Keys:Model"), QStringLiteral("ItemList:Artist"), QStringLiteral("Keys:GPSCoordinates"),
          QStringLiteral("QuickTime:CreateDate")}},
        {"gps",
         {QStringLiteral("Keys:GPSCoordinates"), QStringLiteral("UserData:LocationInformation")},
         {QStringLiteral("Keys:Make"), QStringLiteral("ItemList:Title"), QStringLiteral("XMP-dc:Creator")}},
        {"xmp",
         {QStringLiteral("XMP-dc:Creator"), QStringLiteral("XMP-xmp:CreatorTool")},
         {QStringLiteral("Keys:Make"), QStringLiteral("Keys:GPSCoordinates")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys);
        // Each row works on its own copy named after its keys, e.g. "Make,Title" becomes
        // Make-Title.mp4.
        const QString path = copyData(QStringLiteral("images/location-keys-xmp.mp4"), dir.path(),
                                      QString::fromLatin1(row.keys).replace(QLatin1Char(','), QLatin1Char('-'))
                                          + QStringLiteral(".mp4"));
        const QString frames = frameDigests(path);
        // -k passes the key list as given, comma-separated.
        const auto run = testsupport::runCli({QStringLiteral("-k"), QString::fromLatin1(row.keys), path});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const ExifFields now = exiftoolFields(path);
        for (const QString& key : row.gone)
            EXPECT_FALSE(now.contains(key)) << key.toStdString();
        for (const QString& key : row.kept)
            EXPECT_TRUE(now.contains(key)) << key.toStdString();
        EXPECT_EQ(frameDigests(path), frames);
    }
}

TEST(Mp4BoxRewriter, PrintShowsTheItemsAsATree)
{
    // -p prints the items; each expected line must appear with its exact indentation.
    const auto run = testsupport::runCli({QStringLiteral("-p"), dataPath(QStringLiteral("images/location-udta.mov"))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const char* line :
         {"Image #0: {", "  Make: NIXMAKE", "  Model: NIXMODEL", "  GPS Coordinates: +48.8577+002.2950/",
          "  Create Date: 2024:05:01 10:00:00", "  Creation Date: 2024-05-01T10:00:00+0000"})
        EXPECT_TRUE(run.out.contains(QLatin1String(line))) << line << "\n" << run.out.toStdString();
}

TEST(Mp4BoxRewriter, RefusesFragmentedMoviesWithAReason)
{
    QTemporaryDir dir;
    const QString path = copyData(QStringLiteral("images/fragmented.mp4"), dir.path());
    const QByteArray before = readAll(path);
    const auto run = testsupport::runCli({path});
    // Exit code 1, a reason on stderr and no "removed:" report; the file must stay byte-identical.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("fragmented"))) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("removed:"))) << run.out.toStdString();
    EXPECT_EQ(readAll(path), before);
}

TEST(Mp4BoxRewriter, TellsMoviesFromOtherBoxFiles)
{
    struct Row
    {
        const char* file;
        bool movie;
    };
    // HEIC, AVIF and JPEG XL share a box layout but must not be taken for movies.
    const Row rows[] = {{"location-keys-xmp.mp4", true}, {"location-udta.mov", true},      {"voice-memo.m4a", true},
                        {"exif-xmp-iptc.heic", false},   {"alpha-thumb-meta.avif", false}, {"exif-xmp.jxl", false}};
    for (const Row& row : rows) {
        EXPECT_EQ(Mp4BoxRewriter::isMp4Family(readAll(dataPath(QStringLiteral("images/") + QLatin1String(row.file)))),
                  row.movie)
            << row.file;
    }
    EXPECT_EQ(Mp4BoxRewriter::mimeType(readAll(dataPath(QStringLiteral("images/voice-memo.m4a")))),
              QStringLiteral("audio/mp4"));
    EXPECT_EQ(Mp4BoxRewriter::mimeType(readAll(dataPath(QStringLiteral("images/location-udta.mov")))),
              QStringLiteral("video/quicktime"));
}

TEST(Mp4BoxRewriter, DamagedInputNeverCrashesOrMovesMedia)
{
    // Truncations and single-byte changes all over the boxes: each answer is
    // a refusal, or a file whose media bytes are where they were.
    const QByteArray mp4 = readAll(dataPath(QStringLiteral("images/location-keys-xmp.mp4")));
    const qsizetype mdat = mp4.indexOf("mdat") - 4;
    Mp4BoxRewriter::Options all;
    all.removeAll = true;
    int answered = 0;
    // Every seventh offset before mdat is tried twice: once cut off there, and once with that byte
    // set to 0xff.
    for (qsizetype at = 0; at < mdat; at += 7) {
        for (const QByteArray& damaged : {mp4.left(at), QByteArray(mp4).replace(at, 1, QByteArray(1, char(0xff)))}) {
            (void)Mp4BoxRewriter::read(damaged);
            const auto result = Mp4BoxRewriter::rewrite(damaged, all);
            if (!result.bytes)
                continue;
            ++answered;
            // The media check runs only when the length is unchanged, which here means the
            // replaced-byte copy. A copy cut before mdat has no "mdat" and gives -1.
            const qsizetype media = damaged.indexOf("mdat");
            if (media > 0 && damaged.size() == mp4.size()) {
                EXPECT_EQ(result.bytes->mid(media), damaged.mid(media)) << "at " << at;
            }
        }
    }
    // At least one damaged input must be answered, so the test cannot pass by refusing everything.
    EXPECT_GT(answered, 0);
}

} // namespace
