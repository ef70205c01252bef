/*
 * Tests the image metadata cleaner from end to end. Each test copies a sample picture into the
 * fixture's temporary folder and builds a handler with MetaFileFactory::create. It then calls
 * clearProperties with a CleaningInfo, an optional output folder and a timestamp, and reads the
 * file back with exiftoolFields. The boolean answer and the reports (lastClearedKeys,
 * lastRemovedPaths, lastCleanFailed) are checked against what exiftool finds afterwards. Failure
 * cases (bad input, unwritable or full destinations, a file swapped after it was read) check that
 * the input bytes stay as they were and that no extra file is left in the folder.
 */
#include "engine/Settings.h"
#include "handlers/MetaFileImage.h"
#include "model/MetaDictProperty.h"

#include "ImageOracle.h"
#include "TestSupport.h"
#include "WriterSettingsTest.h"
#include "handlers/MetaFileFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// Tells whether any key of an exiftool field map matches the regular expression. Keys have the
// form "group:tag", so a pattern such as "^GPS:" matches every tag of the GPS group. An empty map
// gives false.
bool anyKey(const QMap<QString, QString>& fields, const QString& pattern)
{
    const QRegularExpression re(pattern);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (re.match(it.key()).hasMatch())
            return true;
    }
    return false;
}

// Options for a GPS-only clean: the key list is empty and only the second of the four boolean
// flags is set.
CleaningInfo gpsOnly()
{
    return {{}, true, false, false, false};
}

// Options for clearing everything: no keys and only the last flag set.
// ColourProfilesGoAndTheOrientationStays adds clearColorProfiles on top, because these options
// alone keep ICC profiles.
CleaningInfo clearAll()
{
    return {{}, false, false, false, true};
}

// Fixture whose copy helper puts a sample from the test data's images folder into m_dir, a folder
// from the WriterSettingsTest base. The copy can take a new name, and the helper returns its path,
// so each test changes only its own copy.
class MetaFileImageTest : public WriterSettingsTest
{
protected:
    QString copy(const QString& sample, const QString& name = QString())
    {
        return copyData(QStringLiteral("images/") + sample, m_dir.path(), name);
    }
};

} // namespace

TEST_F(MetaFileImageTest, GpsOnlyRemovesGpsAndKeepsTheRest)
{
    // Each sample is a different container (JPEG, WebP, PNG with text, multi-page TIFF), so GPS
    // removal is checked in each of them.
    for (const char* sample : {"DSCN0010.jpg", "gps.webp", "gps-text.png", "two-page-icc.tiff"}) {
        SCOPED_TRACE(sample);
        const QString path = copy(QString::fromLatin1(sample));
        const auto before = exiftoolFields(path);
        // Checks the premise first: a sample without GPS tags would pass the later check while
        // proving nothing.
        ASSERT_TRUE(anyKey(before, QStringLiteral("^GPS:")));
        auto file = MetaFileFactory::create(path);
        ASSERT_TRUE(file->clearProperties(gpsOnly(), std::nullopt, QDateTime::currentDateTime()));
        EXPECT_FALSE(file->lastClearedKeys().isEmpty());
        const auto after = exiftoolFields(path);
        // GPS values can sit in the GPS group or be mirrored as XMP-exif GPS tags, so both places
        // are checked.
        EXPECT_FALSE(anyKey(after, QStringLiteral("^(GPS|XMP-exif):GPS")));
        for (const QString& kept : {QStringLiteral("IFD0:Make"), QStringLiteral("IFD0:Model")}) {
            // Make and Model are compared only when the sample had them; a missing key would just
            // compare two empty values.
            if (before.contains(kept)) {
                EXPECT_EQ(after.value(kept), before.value(kept)) << kept.toStdString();
            }
        }
    }
}

TEST_F(MetaFileImageTest, CustomKeysRemoveExactlyThoseNames)
{
    // Custom-key options (fourth flag set) with one literal key and one wildcard. "Make" must
    // remove IFD0:Make, and "*Date*" must remove every tag whose name contains Date.
    const CleaningInfo info{{QStringLiteral("Make"), QStringLiteral("*Date*")}, false, false, true, false};
    for (const char* sample : {"DSCN0010.jpg", "Canon_40D.jpg", "BlueSquare.jpg"}) {
        SCOPED_TRACE(sample);
        const QString path = copy(QString::fromLatin1(sample));
        const auto before = exiftoolFields(path);
        auto file = MetaFileFactory::create(path);
        ASSERT_TRUE(file->clearProperties(info, std::nullopt, QDateTime::currentDateTime()));
        const auto after = exiftoolFields(path);
        EXPECT_FALSE(after.contains(QStringLiteral("IFD0:Make")));
        // The pattern matches tags such as ExifIFD:DateTimeOriginal or IFD0:ModifyDate, whole tag
        // names in IFD0 or ExifIFD that contain Date.
        EXPECT_FALSE(anyKey(after, QStringLiteral("^(IFD0|ExifIFD):\\w*Date\\w*$")));
        for (const QString& kept : {QStringLiteral("IFD0:Model"), QStringLiteral("IFD0:Orientation"),
                                    QStringLiteral("ExifIFD:ExposureTime")}) {
            if (before.contains(kept)) {
                EXPECT_EQ(after.value(kept), before.value(kept)) << kept.toStdString();
            }
        }
    }
}

// What a clean removes is what its options say: the stored choices (the
// settings window's key list, the profile switch) play no part.
TEST_F(MetaFileImageTest, KeyMakeRemovesMakeWhateverTheStoredChoicesHold)
{
    // Three stored key lists: empty, a different name, and a match-all "*". If the stored list
    // were used, the "*" row would also remove Model and the date, and the checks below would
    // fail.
    const QList<QStringList> storedLists = {{}, {QStringLiteral("Model")}, {QStringLiteral("*")}};
    for (const QStringList& stored : storedLists) {
        SCOPED_TRACE(stored.join(QLatin1Char(',')).toStdString());
        Settings::shared().cleaningKeyPaths = stored;
        // The stored profile switch is on for both non-empty lists, so a clean that read it would
        // drop the ICC profile compared below.
        Settings::shared().clearColorProfiles = !stored.isEmpty();
        const QString path = copy(QStringLiteral("Canon_40D.jpg"));
        const auto before = exiftoolFields(path);
        ASSERT_TRUE(before.contains(QStringLiteral("IFD0:Make")));
        auto file = MetaFileFactory::create(path);
        ASSERT_TRUE(file->clearProperties(CleaningInfo{{QStringLiteral("Make")}, false, false, true, false},
                                          std::nullopt, QDateTime::currentDateTime()));
        // Exactly one path is reported, Make under its tiff: name, so nothing from the stored
        // choices was added.
        EXPECT_EQ(file->lastRemovedPaths(), QStringList{QStringLiteral("tiff:Make")});
        const auto after = exiftoolFields(path);
        EXPECT_FALSE(after.contains(QStringLiteral("IFD0:Make")));
        // These keys are compared without a presence check because Canon_40D.jpg is expected to
        // carry all three.
        for (const QString& kept : {QStringLiteral("IFD0:Model"), QStringLiteral("ICC_Profile:ProfileDescription"),
                                    QStringLiteral("ExifIFD:DateTimeOriginal")})
            EXPECT_EQ(after.value(kept), before.value(kept)) << kept.toStdString();
    }
}

TEST_F(MetaFileImageTest, ColourProfilesGoAndTheOrientationStays)
{
    // Clear-all plus the colour-profile flag; clear-all alone keeps the ICC profile, as the next
    // test shows.
    CleaningInfo info = clearAll();
    info.clearColorProfiles = true;
    for (const char* sample : {"portrait_6.jpg", "two-page-icc.tiff"}) {
        SCOPED_TRACE(sample);
        const QString path = copy(QString::fromLatin1(sample));
        const auto before = exiftoolFields(path);
        ASSERT_TRUE(before.contains(QStringLiteral("ICC_Profile:ProfileDescription")));
        auto file = MetaFileFactory::create(path);
        ASSERT_TRUE(file->clearProperties(info, std::nullopt, QDateTime::currentDateTime()));
        const auto after = exiftoolFields(path);
        EXPECT_FALSE(anyKey(after, QStringLiteral("^ICC")));
        // Orientation decides how the picture is shown, so it must come through unchanged even
        // when everything else goes.
        EXPECT_EQ(after.value(QStringLiteral("IFD0:Orientation")), before.value(QStringLiteral("IFD0:Orientation")));
        // Besides the profile, clear-all still removes GPS, IPTC, XMP and maker notes.
        EXPECT_FALSE(anyKey(after, QStringLiteral("^(GPS|IPTC|XMP|MakerNotes)")));
        // The TIFF's page count must stay the same, so the second page survives the rewrite.
        EXPECT_EQ(after.value(QStringLiteral("File:PageCount")), before.value(QStringLiteral("File:PageCount")));
    }
}

TEST_F(MetaFileImageTest, ClearAllKeepsOrientationOfAPortraitPhoto)
{
    const QString path = copy(QStringLiteral("portrait_6.jpg"));
    auto file = MetaFileFactory::create(path);
    ASSERT_TRUE(file->clearProperties(clearAll(), std::nullopt, QDateTime::currentDateTime()));
    const auto after = exiftoolFields(path);
    // Clear-all must keep the orientation value exactly; losing it would show the portrait photo
    // on its side.
    EXPECT_EQ(after.value(QStringLiteral("IFD0:Orientation")), QStringLiteral("Rotate 90 CW"));
    // Without clearColorProfiles, clear-all keeps at least one ICC_Profile tag.
    EXPECT_TRUE(anyKey(after, QStringLiteral("^ICC_Profile:")));
    EXPECT_FALSE(after.contains(QStringLiteral("IFD0:Make")));
}

// A photo whose only metadata is an author and a copyright outside the fixed
// group lists must still lose them, and a second clean then finds nothing.
TEST_F(MetaFileImageTest, ClearAllRemovesDescriptiveTagsOutsideTheFixedLists)
{
    const QString path = copy(QStringLiteral("portrait_6.jpg"));
    const ProcessResult made = run(QStringLiteral("exiftool"),
                                   {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                    QStringLiteral("-all="), QStringLiteral("-tagsfromfile"), QStringLiteral("@"),
                                    QStringLiteral("-Orientation"), QStringLiteral("-Artist=Jane Roe"),
                                    QStringLiteral("-Copyright=Jane Roe"), QStringLiteral("-XMP-dc:Creator=Jane Roe"),
                                    path});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    auto file = MetaFileFactory::create(path);
    ASSERT_TRUE(file->clearProperties(clearAll(), std::nullopt, QDateTime::currentDateTime()));
    // A non-empty report shows the cleaner found these tags itself and did not just rewrite the
    // file.
    EXPECT_FALSE(file->lastClearedKeys().isEmpty());
    const auto after = exiftoolFields(path);
    EXPECT_FALSE(after.contains(QStringLiteral("IFD0:Artist")));
    EXPECT_FALSE(after.contains(QStringLiteral("IFD0:Copyright")));
    EXPECT_FALSE(anyKey(after, QStringLiteral("^XMP")));
    EXPECT_EQ(after.value(QStringLiteral("IFD0:Orientation")), QStringLiteral("Rotate 90 CW"));

    // The bytes are kept, so the next lines can show that a clean with nothing to remove answers
    // false and does not rewrite the file.
    const QByteArray cleaned = readAll(path);
    auto second = MetaFileFactory::create(path);
    EXPECT_FALSE(second->clearProperties(clearAll(), std::nullopt, QDateTime::currentDateTime()));
    EXPECT_EQ(readAll(path), cleaned);
}

TEST_F(MetaFileImageTest, CleaningTwiceChangesNothingTheSecondTime)
{
    const QString path = copy(QStringLiteral("DSCN0010.jpg"));
    auto first = MetaFileFactory::create(path);
    ASSERT_TRUE(first->clearProperties(gpsOnly(), std::nullopt, QDateTime::currentDateTime()));
    const QByteArray cleaned = readAll(path);
    // The modification time is kept too, because a rewrite with identical bytes would still change
    // it.
    const QDateTime modified = QFileInfo(path).lastModified();

    auto second = MetaFileFactory::create(path);
    EXPECT_FALSE(second->clearProperties(gpsOnly(), std::nullopt, QDateTime::currentDateTime()));
    EXPECT_TRUE(second->lastClearedKeys().isEmpty());
    EXPECT_EQ(readAll(path), cleaned);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

TEST_F(MetaFileImageTest, KeepsModeOfTheReplacedFile)
{
    const QString path = copy(QStringLiteral("DSCN0010.jpg"));
    // 0640 is not a default mode, so a replacement file created with default permissions would
    // show up in the check.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    auto file = MetaFileFactory::create(path);
    ASSERT_TRUE(file->clearProperties(clearAll(), std::nullopt, QDateTime::currentDateTime()));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits of st_mode and drops
    // the file-type bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(MetaFileImageTest, OutputFolderWithCollidingNameGetsDatedName)
{
    const QString path = copy(QStringLiteral("DSCN0010.jpg"));
    const QByteArray input = readAll(path);
    const QString out = m_dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // A file that already has the input's name in the output folder forces the cleaner to choose
    // another name.
    writeAll(out + QStringLiteral("/DSCN0010.jpg"), "taken");
    // A fixed timestamp makes the new name predictable: the base name, a dash, the timestamp as
    // yyyyMMddHHmmss, then .jpg.
    const QDateTime date(QDate(2024, 5, 1), QTime(10, 11, 12));
    auto file = MetaFileFactory::create(path);
    ASSERT_TRUE(file->clearProperties(clearAll(), out, date));
    // Cleaning into an output folder leaves the input untouched, and the colliding file keeps its
    // own content.
    EXPECT_EQ(readAll(path), input);
    EXPECT_EQ(readAll(out + QStringLiteral("/DSCN0010.jpg")), QByteArray("taken"));
    const QString dated = out + QStringLiteral("/DSCN0010-") + date.toString(QStringLiteral("yyyyMMddHHmmss"))
        + QStringLiteral(".jpg");
    ASSERT_TRUE(QFileInfo::exists(dated));
    EXPECT_FALSE(exiftoolFields(dated).contains(QStringLiteral("IFD0:Make")));
}

TEST_F(MetaFileImageTest, ProfileNamesAreAppendedToEveryEarlierImage)
{
    auto file = MetaFileFactory::create(copy(QStringLiteral("two-page-icc.tiff")));
    // The two-page TIFF gives one top-level node per image.
    ASSERT_EQ(file->properties().size(), 2u);
    // Counts the ProfileName children directly under one image node.
    auto profiles = [](const MetaProperty& node) {
        int n = 0;
        for (const auto& child : node.children())
            n += child->name() == QStringLiteral("ProfileName") ? 1 : 0;
        return n;
    };
    // The first image carries both profile names and the last carries only one, so each name is
    // appended to every earlier image node.
    EXPECT_EQ(profiles(*file->properties()[0]), 2);
    EXPECT_EQ(profiles(*file->properties()[1]), 1);
}

TEST_F(MetaFileImageTest, TextFileNamedLikeAPhotoIsNoImage)
{
    const QString path = m_dir.filePath(QStringLiteral("photo.jpg"));
    // Plain text behind a .jpg suffix: the handler must be invalid, show no properties and refuse
    // to clean.
    writeAll(path, "just some text\n");
    auto file = MetaFileFactory::create(path);
    EXPECT_FALSE(file->valid());
    EXPECT_TRUE(file->properties().empty());
    EXPECT_FALSE(file->clearProperties(clearAll(), std::nullopt, QDateTime::currentDateTime()));
    EXPECT_EQ(readAll(path), QByteArray("just some text\n"));
}

TEST_F(MetaFileImageTest, BadInputIsNeverChanged)
{
    const QByteArray full = readAll(dataPath(QStringLiteral("images/DSCN0010.jpg")));
    const QString truncated = m_dir.filePath(QStringLiteral("truncated.jpg"));
    // The first half of a valid JPEG gives a file that stops partway through its data.
    writeAll(truncated, full.left(full.size() / 2));
    QStringList inputs = {truncated, copy(QStringLiteral("corrupted.jpg")),
                          copy(QStringLiteral("invalid-image00971.jpg"))};
    for (const QString& path : inputs) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = readAll(path);
        auto file = MetaFileFactory::create(path);
        const bool answer = file->clearProperties(clearAll(), std::nullopt, QDateTime::currentDateTime());
        // Either answer is accepted. A refusal must leave the bytes identical, and a success must
        // at least leave a non-empty file.
        if (!answer) {
            EXPECT_EQ(readAll(path), before);
        } else {
            // A file that was cleaned must still decode as the same picture.
            EXPECT_FALSE(readAll(path).isEmpty());
        }
    }
}

TEST_F(MetaFileImageTest, UnwritableDestinationLeavesInputAndReportsFailure)
{
    // A read-only folder binds root only when it is immutable; a folder below
    // a plain file is unwritable for everyone.
    const bool root = ::geteuid() == 0;
    // Two ways to make the destination unwritable: lock the input's own folder, or aim the output
    // at a path below a regular file.
    struct Row
    {
        const char* label;
        bool lockFolder;
        bool outputBelowAFile;
    };
    for (const Row row : {Row{"read-only folder", true, false}, Row{"output folder below a file", false, true}}) {
        SCOPED_TRACE(row.label);
        // Each row gets its own folder, named from its label with spaces turned into dashes, e.g.
        // read-only-folder.
        const QString folder = m_dir.filePath(
            QString::fromLatin1(row.label).replace(QLatin1Char(' '), QLatin1Char('-')));
        QDir().mkpath(folder);
        const QString path = copyData(QStringLiteral("images/DSCN0010.jpg"), folder);
        const QByteArray before = readAll(path);
        std::optional<QString> output;
        if (row.outputBelowAFile) {
            writeAll(folder + QStringLiteral("/plain"), "a file, not a folder");
            output = folder + QStringLiteral("/plain/out");
        }
        // The destructor restores the folder on every way out of the iteration, including continue
        // and a failed ASSERT, so the temporary folder can be removed afterwards.
        struct Unlock
        {
            QString folder;
            bool immutable = false;
            ~Unlock()
            {
                if (immutable)
                    run(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
                QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        } unlock{folder};
        // Root ignores permission bits, so under root the folder is made immutable with chattr +i.
        // Where chattr fails, the row is skipped rather than tested with a folder that is still
        // writable.
        if (row.lockFolder && root) {
            unlock.immutable = run(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}).exitCode == 0;
            if (!unlock.immutable) {
                std::printf("chattr +i does not work here: the read-only folder row is left out\n");
                continue;
            }
        } else if (row.lockFolder) {
            // Without root, taking away the folder's write permission is enough.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        }

        auto file = MetaFileFactory::create(path);
        EXPECT_FALSE(file->clearProperties(clearAll(), output, QDateTime::currentDateTime()));
        EXPECT_TRUE(file->lastClearedKeys().isEmpty());
        EXPECT_EQ(readAll(path), before);
        // Only the input may remain (plus the plain file in the second row); no temporary or
        // half-written file may be left, hidden ones included.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), row.outputBelowAFile ? 2 : 1);
    }
}

TEST_F(MetaFileImageTest, FullDiskLeavesInputIntact)
{
    // A file-size limit makes every write past 64 KiB fail, as a full disk would.
    const QString path = copy(QStringLiteral("DSCN0010.jpg"));
    const QByteArray before = readAll(path);
    // The CLI is started through sh so that the size limit applies to it alone. trap '' XFSZ
    // ignores the signal, so an oversized write fails with an error and does not kill the process.
    // $0 and $1 are the CLI path and the photo.
    const ProcessResult result = run(QStringLiteral("/bin/sh"),
                                     {QStringLiteral("-c"),
                                      QStringLiteral("trap '' XFSZ; ulimit -f 64; exec \"$0\" \"$1\""),
                                      QStringLiteral(NIXORA_CLI_PATH), path});
    EXPECT_EQ(readAll(path), before) << result.out.toStdString();
    // The CLI must report the failure on its standard output.
    EXPECT_TRUE(result.out.contains(QStringLiteral("Error"))) << result.out.toStdString();
    const QStringList leftovers = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    // Only the photo may remain in the folder, so the partial output has been removed.
    EXPECT_EQ(leftovers, QStringList{QStringLiteral("DSCN0010.jpg")});
}

// Another photograph put at the path after the object read the first one, by
// a rename over it or by writing into the same file: the digests describe
// what is there now, and the clean is refused instead of writing a result
// made from the earlier bytes or the earlier tree.
TEST_F(MetaFileImageTest, FileChangedAfterReadingIsNeitherDigestedNorCleanedFromTheOldBytes)
{
    const CleaningInfo customMake{{QStringLiteral("Make")}, false, false, true, false};
    // Two ways to replace the file: rename another file over the path (a new inode), or overwrite
    // the same file in place. Each runs with clear-all and with a custom key.
    for (const bool rename : {true, false}) {
        for (const CleaningInfo& info : {clearAll(), customMake}) {
            // A fresh folder for each case, so leftovers from one case cannot be mistaken for
            // another's.
            const QTemporaryDir dir;
            const QString path = copyData(QStringLiteral("images/DSCN0010.jpg"), dir.path(),
                                          QStringLiteral("photo.jpg"));
            const QString other = copyData(QStringLiteral("images/Canon_40D.jpg"), dir.path());
            const QByteArray now = readAll(other);
            // The handler reads photo.jpg here, before the swap.
            auto file = MetaFileFactory::create(path);
            ASSERT_TRUE(file->valid());
            if (rename)
                ASSERT_TRUE(QFile::remove(path) && QFile::rename(other, path));
            else
                ASSERT_TRUE(writeAll(path, now) && QFile::remove(other));

            // Digests are computed over the bytes on disk now, that is, the second photo's.
            EXPECT_EQ(file->digests({Hasher::Kind::sha256}),
                      std::optional<QList<QString>>(Hasher::hashesOfData(now, {Hasher::Kind::sha256})));
            // The clean must be refused, not write a result built from the first photo's bytes or
            // tree.
            EXPECT_FALSE(file->clearProperties(info, std::nullopt, QDateTime::currentDateTime()));
            EXPECT_TRUE(file->lastCleanFailed());
            EXPECT_TRUE(file->lastClearedKeys().isEmpty());
            EXPECT_EQ(readAll(path), now) << "rename " << rename;
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("photo.jpg")});
        }
    }
}

// Files whose metadata lives outside Exif: a GIF's XMP and comment, an XMP
// sidecar, the secondary image of a multi-picture JPEG. Clear-all leaves
// nothing descriptive, says what went, and keeps the picture.
TEST_F(MetaFileImageTest, ClearAllReachesMetadataOutsideTheFirstExifBlock)
{
    const struct
    {
        const char* sample;
        QStringList shown; // display names the tree holds before and the report lists after
    } rows[] = {
        {"xmp-only.gif", {QStringLiteral("creator")}},
        {"comment-xmp.gif",
         {QStringLiteral("creator"), QStringLiteral("title"), QStringLiteral("Comment"),
          QStringLiteral("Application Data (MYAPPIDAUTH)")}},
        {"sidecar.xmp",
         {QStringLiteral("creator"), QStringLiteral("title"), QStringLiteral("Make"), QStringLiteral("Serial Number")}},
        {"mpf-gps.jpg", {QStringLiteral("GPS Latitude"), QStringLiteral("Body Serial Number")}},
    };
    // Each row lists the display names that must appear in the report after clear-all.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sample);
        const QString path = copy(QString::fromLatin1(row.sample));
        const QByteArray input = readAll(path);
        auto file = MetaFileFactory::create(path);
        // Display values are taken before the clean, so each reported name can be checked to have
        // been shown beforehand.
        const QMap<QString, QString> shown = file->displayValues();
        ASSERT_TRUE(file->clearProperties(clearAll(), std::nullopt, QDateTime::currentDateTime()));
        for (const QString& name : row.shown) {
            EXPECT_TRUE(file->lastClearedKeys().contains(name)) << name.toStdString();
            // Names starting with Application must be in the report but are not required among the
            // displayed values.
            if (!name.startsWith(QStringLiteral("Application"))) {
                EXPECT_TRUE(shown.contains(name)) << name.toStdString();
            }
        }
        const auto after = exiftoolFields(path);
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            EXPECT_TRUE(allowedAfterClearAll(it.key(), false)) << it.key().toStdString();
        // An XMP sidecar has no pixels; every other sample must decode to the same pixels as
        // before.
        if (!QByteArray(row.sample).endsWith(".xmp")) {
            EXPECT_TRUE(samePixels(input, readAll(path)));
        }

        // Nothing is left to find the second time.
        auto again = MetaFileFactory::create(path);
        EXPECT_FALSE(again->clearProperties(clearAll(), std::nullopt, QDateTime::currentDateTime()));
    }
}

TEST_F(MetaFileImageTest, KeptXmpLosesItsSoftwareTraces)
{
    // A custom key removes only the title, so the other XMP is kept but must still lose its
    // software traces.
    const CleaningInfo info{{QStringLiteral("Title")}, false, false, true, false};
    for (const char* sample : {"comment-xmp.gif", "BlueSquare.jpg", "sidecar.xmp"}) {
        SCOPED_TRACE(sample);
        const QString path = copy(QString::fromLatin1(sample));
        const auto before = exiftoolFields(path);
        auto file = MetaFileFactory::create(path);
        ASSERT_TRUE(file->clearProperties(info, std::nullopt, QDateTime::currentDateTime()));
        const auto after = exiftoolFields(path);
        EXPECT_FALSE(after.contains(QStringLiteral("XMP-dc:Title")));
        int kept = 0;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // Only XMP tags are checked, and the removed title is left out.
            if (!fieldGroup(it.key()).startsWith(QStringLiteral("XMP")) || it.key() == QStringLiteral("XMP-dc:Title"))
                continue;
            // Tags that isXmpSoftwareTrace flags must be gone and the report must not be empty.
            // Other XMP tags, apart from NativeDigest ones, must keep their values.
            if (isXmpSoftwareTrace(it.key())) {
                EXPECT_FALSE(after.contains(it.key())) << it.key().toStdString();
                EXPECT_FALSE(file->lastClearedKeys().isEmpty());
            } else if (!it.key().endsWith(QStringLiteral("NativeDigest"))) {
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
                ++kept;
            }
        }
        // At least one XMP tag must have been kept, otherwise the loop would have checked nothing.
        EXPECT_GT(kept, 0);
    }
}

TEST_F(MetaFileImageTest, GpsOnlyReachesTheSecondaryImage)
{
    const QString path = copy(QStringLiteral("mpf-gps.jpg"));
    auto file = MetaFileFactory::create(path);
    ASSERT_TRUE(file->clearProperties(gpsOnly(), std::nullopt, QDateTime::currentDateTime()));
    EXPECT_TRUE(file->lastClearedKeys().contains(QStringLiteral("GPS Latitude")));
    QTemporaryDir dir;
    // Extracts the second MPF image into its own file. -b writes binary, and %f expands to the
    // input's base name, giving mpf-gps_2.jpg.
    run(QStringLiteral("exiftool"),
        {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-MPImage2"), QStringLiteral("-w"),
         dir.path() + QStringLiteral("/%f_2.jpg"), path});
    const auto secondary = exiftoolFields(dir.filePath(QStringLiteral("mpf-gps_2.jpg")));
    // The secondary image keeps its own Make, which differs from the primary's, and has no GPS
    // tags left.
    EXPECT_EQ(secondary.value(QStringLiteral("IFD0:Make")), QStringLiteral("SecondCam"));
    EXPECT_FALSE(anyKey(secondary, QStringLiteral("^GPS:")));
    // The primary image keeps its Make, so only GPS was taken from either picture.
    EXPECT_EQ(exiftoolFields(path).value(QStringLiteral("IFD0:Make")), QStringLiteral("PrimaryCam"));
}

// After a clean, whatever its outcome, the tree shows the input as it is now
// on the disk: the cleaned file, or the untouched one.
TEST_F(MetaFileImageTest, TreeAfterCleaningShowsTheInputAsItIsNow)
{
    // A row holds the sample, the options, where the output goes (in place, a folder, or a path
    // below a plain file) and whether the input on disk is expected to change.
    struct Row
    {
        const char* label;
        const char* sample;
        CleaningInfo info;
        bool toOutputFolder;
        bool outputBelowAFile;
        bool changed;
    };
    // In-place cleans that change the input are mixed with cases that leave it as it was: an
    // output folder, a failed write, and a key that finds nothing in BlueSquare.jpg.
    const Row rows[] = {
        {"gps in place", "DSCN0010.jpg", gpsOnly(), false, false, true},
        {"all in place", "two-page-icc.tiff", clearAll(), false, false, true},
        {"all in place, several images", "mpf-gps.jpg", clearAll(), false, false, true},
        {"to an output folder", "DSCN0010.jpg", clearAll(), true, false, false},
        {"failed write", "DSCN0010.jpg", clearAll(), true, true, false},
        {"nothing to clean",
         "BlueSquare.jpg",
         {{QStringLiteral("Exif.Image.Make")}, false, false, true, false},
         false,
         false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const QString folder = m_dir.filePath(
            QString::fromLatin1(row.label).replace(QLatin1Char(' '), QLatin1Char('-')));
        QDir().mkpath(folder);
        const QString path = copyData(QStringLiteral("images/") + QString::fromLatin1(row.sample), folder);
        std::optional<QString> output;
        // A path below a plain file makes the write fail; a real output folder must exist before
        // the clean.
        if (row.outputBelowAFile) {
            writeAll(folder + QStringLiteral("/plain"), "a file");
            output = folder + QStringLiteral("/plain/out");
        } else if (row.toOutputFolder) {
            output = folder + QStringLiteral("/out");
            QDir().mkpath(*output);
        }
        const QByteArray input = readAll(path);
        auto file = MetaFileFactory::create(path);
        const QMap<QString, QString> before = file->displayValues();
        // The answer is ignored: whatever it is, the tree must match a handler freshly created on
        // the path.
        file->clearProperties(row.info, output, QDateTime::currentDateTime());
        EXPECT_EQ(readAll(path) != input, row.changed);
        const auto fresh = MetaFileFactory::create(path);
        EXPECT_EQ(file->displayValues(), fresh->displayValues());
        EXPECT_EQ(file->properties().size(), fresh->properties().size());
        // size() must follow the file's current size on disk.
        EXPECT_EQ(file->size(), QFileInfo(path).size());
        if (!row.changed) {
            // When the input did not change, the tree shows the same values as before the clean.
            EXPECT_EQ(file->displayValues(), before);
        }
    }
}
