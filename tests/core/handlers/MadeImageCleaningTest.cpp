#include "engine/Settings.h"
#include "handlers/MetaFileImage.h"

#include "ImageOracle.h"
#include "TestSupport.h"
#include "WriterSettingsTest.h"
#include "handlers/MetaFileFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

// Files made here with exiftool and a few planted bytes around real samples,
// carrying what Exiv2 alone leaves behind; each is cleaned through the
// handler with every option set and checked with exiftool, raw bytes and
// decoded pixels.

using namespace testsupport;

namespace {

using Fields = ExifFields;

bool exiftoolWrite(const QString& path, QStringList arguments)
{
    arguments.prepend(QStringLiteral("-overwrite_original"));
    arguments.prepend(QStringLiteral("-q"));
    arguments.append(path);
    const ProcessResult result = run(QStringLiteral("exiftool"), arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    return result.exitCode == 0;
}

// An APP12 "picture info" segment after the start marker and text after the
// end marker: both out of Exiv2's sight.
QByteArray plantJpegLeftovers(const QByteArray& jpeg)
{
    const QByteArray payload("[picture info]\r\nSerialNumber=APP12MARK\r\n");
    QByteArray segment("\xff\xec", 2);
    segment.append(char((payload.size() + 2) >> 8));
    segment.append(char((payload.size() + 2) & 0xff));
    segment.append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2) + QByteArray("TRAILERMARK after the end of the image");
}

// Swaps the two pages of a little-endian two-page TIFF by relinking its
// directories, so that the page with the descriptive tags becomes the second.
QByteArray swapTiffPages(QByteArray tiff)
{
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(tiff.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(tiff.constData() + at); };
    auto put = [&](qsizetype at, quint32 value) { qToLittleEndian(value, tiff.data() + at); };
    if (!tiff.startsWith("II*"))
        return {};
    const quint32 first = u32(4);
    const qsizetype firstNext = first + 2 + 12 * qsizetype(u16(first));
    const quint32 second = u32(firstNext);
    const qsizetype secondNext = second + 2 + 12 * qsizetype(u16(second));
    if (second == 0 || u32(secondNext) != 0)
        return {};
    put(4, second);
    put(secondNext, first);
    put(firstNext, 0);
    return tiff;
}

struct MadeFile
{
    const char* name;
    std::function<bool(const QString& path)> make;
    // Planted text that no clear-all result may hold in its bytes.
    QList<QByteArray> markers;
};

QString sample(const char* file)
{
    return dataPath(QStringLiteral("images/") + QLatin1String(file));
}

QStringList copyProfileFromCanon()
{
    return {QStringLiteral("-TagsFromFile"), sample("Canon_40D.jpg"), QStringLiteral("-ICC_Profile")};
}

// The shipped samples as they are, then the made files.
const QList<MadeFile>& madeFiles()
{
    auto shipped = [](const char* file) {
        return MadeFile{
            file,
            [file](const QString& path) {
                return !copyData(QStringLiteral("images/") + QLatin1String(file), QFileInfo(path).path()).isEmpty();
            },
            {}};
    };
    static const QList<MadeFile> files = {
        shipped("DSCN0010.jpg"),
        shipped("Canon_40D.jpg"),
        shipped("portrait_6.jpg"),
        shipped("BlueSquare.jpg"),
        shipped("corrupted.jpg"),
        shipped("invalid-image00971.jpg"),
        shipped("gps-text.png"),
        shipped("gps.webp"),
        shipped("Arbitro.tiff"),
        shipped("two-page-icc.tiff"),
        shipped("samplefilehub.heif"),
        {"extended-xmp.jpg",
         [](const QString& path) {
             // More than 64 KB of XMP: exiftool moves the description into Extended XMP segments.
             const QString description = QStringLiteral("EXTXMPMARK ") + QString(70000, QLatin1Char('D'));
             return QFile::copy(sample("DSCN0010.jpg"), path)
                 && exiftoolWrite(path,
                                  QStringList{QStringLiteral("-XMP-dc:Description=") + description,
                                              QStringLiteral("-IPTC:Keywords=IPTCMARK"),
                                              QStringLiteral("-Photoshop:URL=https://IRBMARK.example/"),
                                              QStringLiteral("-Comment=COMMENTMARK")}
                                      + copyProfileFromCanon())
                 && writeAll(path, plantJpegLeftovers(readAll(path)));
         },
         {"EXTXMPMARK", "http://ns.adobe.com/xmp/extension/", "Photoshop 3.0", "IPTCMARK", "IRBMARK", "COMMENTMARK",
          "APP12MARK", "TRAILERMARK", "NIKON"}},
        {"text-chunks.png",
         [](const QString& path) {
             return QFile::copy(sample("gps-text.png"), path)
                 && exiftoolWrite(path,
                                  QStringList{QStringLiteral("-PNG:Copyright=TEXTMARK"),
                                              QStringLiteral("-PNG:Title=T\u00eftle ITXTMARK"),
                                              QStringLiteral("-PNG:ModifyDate=2020:01:02 03:04:05")}
                                      + copyProfileFromCanon())
                 // -z: compressed, so only exiftool can see it.
                 && exiftoolWrite(path,
                                  {QStringLiteral("-z"),
                                   QStringLiteral("-PNG:Disclaimer=") + QString(400, QLatin1Char('Z'))});
         },
         {"TEXTMARK", "ITXTMARK", "Jane Roe", "tIME", "NIKON"}},
        {"profile.webp",
         [](const QString& path) {
             return QFile::copy(sample("gps.webp"), path)
                 && exiftoolWrite(path,
                                  QStringList{QStringLiteral("-XMP-dc:Title=WEBPXMPMARK")} + copyProfileFromCanon());
         },
         {"WEBPXMPMARK", "NIKON"}},
        {"exif.heif",
         [](const QString& path) {
             // The shipped HEIF carries no Exif; Exif of a camera JPEG is put into it.
             return QFile::copy(sample("samplefilehub.heif"), path)
                 && exiftoolWrite(path,
                                  {QStringLiteral("-TagsFromFile"), sample("DSCN0010.jpg"), QStringLiteral("-EXIF:all"),
                                   QStringLiteral("-IFD0:Artist=HEIFARTISTMARK"),
                                   QStringLiteral("-XMP-dc:Title=HEIFXMPMARK")});
         },
         {"HEIFARTISTMARK", "HEIFXMPMARK", "NIKON"}},
        {"second-page.tiff",
         [](const QString& path) {
             const QByteArray swapped = swapTiffPages(readAll(sample("two-page-icc.tiff")));
             return !swapped.isEmpty() && writeAll(path, swapped)
                 && exiftoolWrite(path, {QStringLiteral("-IFD0:Artist=PAGEONEMARK")});
         },
         {"PAGEONEMARK", "Jane Roe", "NIKON"}},
    };
    return files;
}

enum class OptionSet
{
    ClearAll,
    GpsOnly,
    CustomKeys,
    ColourProfiles
};

const QStringList kCustomKeys = {QStringLiteral("Make"), QStringLiteral("Artist"), QStringLiteral("*Copyright*"),
                                 QStringLiteral("Comm*"), QStringLiteral("*Description")};

bool matchesCustomKey(const QString& key)
{
    // The profile's own description fields are part of the colour data.
    if (isProfileField(key))
        return false;
    // IPTC datasets are named after their XMP counterparts in the tree.
    static const QMap<QString, QString> treeNames = {{QStringLiteral("IPTC:Caption-Abstract"),
                                                      QStringLiteral("description")},
                                                     {QStringLiteral("IPTC:CopyrightNotice"), QStringLiteral("rights")},
                                                     {QStringLiteral("IPTC:By-line"), QStringLiteral("creator")}};
    const QString treeName = treeNames.value(key, fieldName(key));
    for (const QString& pattern : kCustomKeys) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(treeName).hasMatch())
            return true;
    }
    return false;
}

struct Case
{
    const char* label;
    OptionSet options;
};

using MadeImageHandler = WriterSettingsTest;

class MadeImageCleaning : public MadeImageHandler, public ::testing::WithParamInterface<std::tuple<int, Case>>
{
};

} // namespace

TEST_P(MadeImageCleaning, RemovesWhatTheOptionsSayAndNothingElse)
{
    const MadeFile& made = madeFiles().at(std::get<0>(GetParam()));
    const OptionSet options = std::get<1>(GetParam()).options;
    const QString path = m_dir.filePath(QString::fromLatin1(made.name));
    ASSERT_TRUE(made.make(path));
    const QByteArray input = readAll(path);
    const Fields before = exiftoolFields(path);
    for (const QByteArray& marker : made.markers)
        ASSERT_TRUE(input.contains(marker)) << "not planted: " << marker.constData();

    CleaningInfo info;
    info.clearColorProfiles = options == OptionSet::ColourProfiles;
    switch (options) {
    case OptionSet::ClearAll:
    case OptionSet::ColourProfiles:
        info.clearAllProperties = true;
        break;
    case OptionSet::GpsOnly:
        info.clearGPSInfo = true;
        break;
    case OptionSet::CustomKeys:
        info.cleaningKeyPaths = kCustomKeys;
        info.clearCustomProperties = true;
        break;
    }
    auto file = MetaFileFactory::create(path);
    const bool cleaned = file->clearProperties(info, std::nullopt, QDateTime::currentDateTime());
    EXPECT_EQ(cleaned, !file->lastClearedKeys().isEmpty());
    const QByteArray output = readAll(path);
    const Fields after = exiftoolFields(path);
    ASSERT_FALSE(after.isEmpty());
    // A HEIF file is shown by its item properties; its Exif block goes whole on clear-all.
    const bool heif = QByteArray(made.name).endsWith(".heif");
    const bool exifGoes = heif && (options == OptionSet::ClearAll || options == OptionSet::ColourProfiles);
    for (const char* shown : {"IFD0:Orientation", "IFD0:XResolution", "IFD0:YResolution", "IFD0:ResolutionUnit"}) {
        if (!exifGoes) {
            EXPECT_EQ(after.value(QLatin1String(shown)), before.value(QLatin1String(shown))) << shown;
        }
    }
    EXPECT_EQ(after.value(QStringLiteral("Meta:MetaImageSize")), before.value(QStringLiteral("Meta:MetaImageSize")));
    EXPECT_EQ(after.value(QStringLiteral("File:PageCount")), before.value(QStringLiteral("File:PageCount")));
    if (options == OptionSet::GpsOnly) {
        EXPECT_EQ(cleaned, std::any_of(before.keyBegin(), before.keyEnd(), [](const QString& key) {
                      return !isDerivedField(key) && isGpsField(key);
                  }));
    }
    // A file in which nothing matched is left as it was.
    if (!cleaned) {
        EXPECT_EQ(output, input);
        return;
    }

    // Which fields must be gone; every other field that is not derived must stay.
    std::function<bool(const QString&)> gone;
    switch (options) {
    case OptionSet::ClearAll:
        gone = [](const QString& key) { return !allowedAfterClearAll(key, false); };
        break;
    case OptionSet::ColourProfiles:
        gone = [](const QString& key) { return !allowedAfterClearAll(key, false) || isProfileField(key); };
        break;
    case OptionSet::GpsOnly:
        gone = isGpsField;
        break;
    case OptionSet::CustomKeys:
        // The edited container replaces the metadata; Extended XMP was never in it.
        gone = [](const QString& key) {
            return matchesCustomKey(key) || key == QStringLiteral("XMP-xmpNote:HasExtendedXMP");
        };
        break;
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // Photoshop resources other than IPTC are not in the tree; only clear-all reaches them.
        if (options == OptionSet::CustomKeys && fieldGroup(it.key()) == QStringLiteral("Photoshop"))
            continue;
        EXPECT_FALSE(gone(it.key())) << "left: " << it.key().toStdString();
    }
    // Exiv2 cannot carry the GPS directory of a later TIFF page through its
    // rewrite: it goes with any edit (and is then listed as cleared).
    const bool laterPageGpsGoes = QByteArray(made.name).endsWith(".tiff");
    if (options == OptionSet::GpsOnly || options == OptionSet::CustomKeys) {
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (laterPageGpsGoes && fieldGroup(it.key()) == QStringLiteral("GPS") && !after.contains(it.key())) {
                EXPECT_TRUE(file->lastClearedKeys().join(QLatin1Char(',')).contains(QStringLiteral("GPS")));
                continue;
            }
            // A kept XMP packet loses its toolkit name and software history on purpose.
            if (!isDerivedField(it.key()) && !gone(it.key()) && !isXmpSoftwareTrace(it.key())) {
                EXPECT_TRUE(after.contains(it.key())) << "lost: " << it.key().toStdString();
            }
        }
    }
    if (options == OptionSet::ClearAll || options == OptionSet::ColourProfiles) {
        for (const QByteArray& marker : made.markers)
            EXPECT_FALSE(output.contains(marker)) << "bytes still hold " << marker.constData();
    }
    // Profiles go only by re-encoding, except from HEIF files.
    if (options != OptionSet::ColourProfiles || heif) {
        EXPECT_TRUE(samePixels(input, output));
    }
}

INSTANTIATE_TEST_SUITE_P(OptionSets, MadeImageCleaning,
                         ::testing::Combine(::testing::Range(0, int(madeFiles().size())),
                                            ::testing::Values(Case{"ClearAll", OptionSet::ClearAll},
                                                              Case{"GpsOnly", OptionSet::GpsOnly},
                                                              Case{"CustomKeys", OptionSet::CustomKeys},
                                                              Case{"ColourProfiles", OptionSet::ColourProfiles})),
                         [](const ::testing::TestParamInfo<std::tuple<int, Case>>& param) {
                             QString file = QString::fromLatin1(madeFiles().at(std::get<0>(param.param)).name);
                             file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
                             return file.toStdString() + "_" + std::get<1>(param.param).label;
                         });

// Cleanings in which no listed property changes: the answer depends on
// whether the bytes changed and on the colour-profile setting.
TEST_F(MadeImageHandler, UnlistedChangesAreReportedAsAStarOrNotAtAll)
{
    struct Row
    {
        const char* label;
        bool keepProfile; // the input carries a colour profile
        bool clearAll; // else the custom key "?Resolution", re-created as it was
        bool clearColorProfiles;
        QStringList expectedKeys;
    };
    const Row rows[] = {
        // Only the profile name matches and comes back; the planted segments go, by name.
        {"profile name and leftovers",
         true,
         true,
         false,
         {QStringLiteral("Picture Info"), QStringLiteral("Trailing Data")}},
        // Only protected names match and come back, but Exiv2 writes the Exif anew.
        {"protected names, profiles off", false, false, false, {QStringLiteral("*")}},
        // The same with the profile setting on: nothing is put in place.
        {"protected names, profiles on", false, false, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const QString path = m_dir.filePath(QStringLiteral("only-orientation.jpg"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(sample("portrait_6.jpg"), path));
        QStringList strip = {QStringLiteral("-all="), QStringLiteral("-IFD0:Orientation#=6")};
        if (row.keepProfile)
            strip.append(QStringLiteral("--ICC_Profile:all"));
        ASSERT_TRUE(exiftoolWrite(path, strip));
        // exiftool adds this one to every new IFD0; clear-all would list it.
        ASSERT_TRUE(exiftoolWrite(path, {QStringLiteral("-IFD0:YCbCrPositioning=")}));
        ASSERT_TRUE(writeAll(path, plantJpegLeftovers(readAll(path))));
        const QByteArray input = readAll(path);
        const QDateTime modified = QFileInfo(path).lastModified();

        CleaningInfo info;
        info.clearColorProfiles = row.clearColorProfiles;
        info.clearAllProperties = row.clearAll;
        info.clearCustomProperties = !row.clearAll;
        info.cleaningKeyPaths = row.clearAll ? QStringList() : QStringList{QStringLiteral("?Resolution")};
        auto file = MetaFileFactory::create(path);
        EXPECT_TRUE(file->clearProperties(info, std::nullopt, QDateTime::currentDateTime()));
        EXPECT_EQ(file->lastClearedKeys().join(QLatin1Char(',')).toStdString(),
                  row.expectedKeys.join(QLatin1Char(',')).toStdString());

        const QByteArray output = readAll(path);
        const Fields after = exiftoolFields(path);
        EXPECT_EQ(after.value(QStringLiteral("IFD0:Orientation")), QStringLiteral("Rotate 90 CW"));
        EXPECT_EQ(std::any_of(after.keyBegin(), after.keyEnd(), isProfileField), row.keepProfile);
        if (row.expectedKeys.isEmpty()) {
            EXPECT_EQ(output, input);
            EXPECT_EQ(QFileInfo(path).lastModified(), modified);
        } else {
            EXPECT_NE(output, input);
            EXPECT_EQ(output.contains("TRAILERMARK"), !row.clearAll);
            EXPECT_TRUE(samePixels(input, output));
        }
        EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden)
                    == QStringList{QStringLiteral("only-orientation.jpg")});
    }
}
