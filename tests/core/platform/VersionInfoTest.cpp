/*
 * Checks VersionInfo. shortVersionString reads CFBundleShortVersionString from the top-level
 * dictionary of an XML property list. propertyListPath maps an executable path to
 * share/nixora/Info.plist two folders up, and shortVersion combines both for the running program.
 * Each case is written into a temporary folder under the same file name.
 */
#include "platform/VersionInfo.h"

#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Wraps dictBody in the XML declaration, the DOCTYPE and the plist and dict elements, so each case
// only supplies keys and values.
QByteArray plist(const QByteArray& dictBody)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>)"
        + dictBody + "</dict></plist>\n";
}

TEST(VersionInfoTest, ReadsTheShortVersionStringOfTheTopLevelDictionary)
{
    struct Case
    {
        const char* name;
        QByteArray content;
        std::optional<QString> expected;
    };
    // Only a string value placed directly in the top-level dict counts. A key inside a nested dict
    // is ignored, and an empty string gives an empty QString rather than nullopt. An integer
    // value, a missing value, a truncated file and a file that is not XML all give nullopt.
    const Case cases[] = {
        {"plain",
         plist("<key>CFBundleName</key><string>Nixora</string>"
               "<key>CFBundleShortVersionString</key><string>2.3.1</string>"),
         QStringLiteral("2.3.1")},
        {"after nested values",
         plist("<key>Nested</key><dict><key>CFBundleShortVersionString</key><string>9</string></dict>"
               "<key>List</key><array><string>a</string></array>"
               "<key>CFBundleShortVersionString</key><string>1.0</string>"),
         QStringLiteral("1.0")},
        {"empty string", plist("<key>CFBundleShortVersionString</key><string></string>"), QString()},
        {"only nested", plist("<key>Nested</key><dict><key>CFBundleShortVersionString</key><string>9</string></dict>"),
         std::nullopt},
        {"missing key", plist("<key>CFBundleVersion</key><string>1.0</string>"), std::nullopt},
        {"integer value", plist("<key>CFBundleShortVersionString</key><integer>2</integer>"), std::nullopt},
        {"key without value", plist("<key>CFBundleShortVersionString</key>"), std::nullopt},
        {"truncated", plist("<key>CFBundleShortVersionString</key><string>1.0</string>").chopped(20), std::nullopt},
        {"not a plist", QByteArray("{\"CFBundleShortVersionString\": \"1.0\"}"), std::nullopt},
        {"binary plist", QByteArray("bplist00\xd1\x01\x02", 11), std::nullopt},
        {"empty file", QByteArray(), std::nullopt},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same Info.plist. A failed write stops the test, so a value
        // cannot carry over from an earlier case.
        const QString file = dir.filePath(QStringLiteral("Info.plist"));
        ASSERT_TRUE(testsupport::writeAll(file, c.content));
        EXPECT_EQ(VersionInfo::shortVersionString(file), c.expected);
    }
    EXPECT_FALSE(VersionInfo::shortVersionString(dir.filePath(QStringLiteral("missing.plist"))));
}

TEST(VersionInfoTest, PropertyListLivesTwoFoldersAboveTheExecutable)
{
    // Tracing /usr/bin/nixora-cli: dropping the file name and bin leaves /usr, to which
    // share/nixora/Info.plist is appended.
    EXPECT_EQ(VersionInfo::propertyListPath(QStringLiteral("/opt/nixora/bin/nixora-cli")),
              QStringLiteral("/opt/nixora/share/nixora/Info.plist"));
    EXPECT_EQ(VersionInfo::propertyListPath(QStringLiteral("/usr/bin/nixora-cli")),
              QStringLiteral("/usr/share/nixora/Info.plist"));
}

// Test programs sit next to nixora-cli, so they find the build's version file.
TEST(VersionInfoTest, RunningProgramFindsTheBuildsVersionFile)
{
    // The test binary must sit in the build's bin folder for the mapped path to match
    // NIXORA_BUILD_DIR.
    const auto executable = VersionInfo::executablePath();
    ASSERT_TRUE(executable);
    EXPECT_EQ(VersionInfo::propertyListPath(*executable), QStringLiteral(NIXORA_BUILD_DIR "/share/nixora/Info.plist"));
    const auto version = VersionInfo::shortVersionString(QStringLiteral(NIXORA_BUILD_DIR "/share/nixora/Info.plist"));
    ASSERT_TRUE(version);
    EXPECT_FALSE(version->isEmpty());
    // shortVersion must equal what reading the build's file directly gives.
    EXPECT_EQ(VersionInfo::shortVersion(), version);
}

} // namespace
