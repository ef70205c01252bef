/*
 * Tests VersionReader. versionFromPropertyList must return the string value of
 * CFBundleShortVersionString from the top-level dictionary of a property list, and "Unknown" for
 * any other shape, a missing file or a folder. propertyListPathFor must place Info.plist two
 * folders above the executable.
 */
#include "VersionReader.h"

#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray plist(const QByteArray& body)
{
    // Wraps a body in the XML declaration, the property-list DOCTYPE and the plist element.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n"
        + body + "\n</plist>\n";
}

TEST(VersionReaderTest, ReadsTheShortVersionStringOrUnknown)
{
    QTemporaryDir dir;
    // Only a string value in the top-level dict counts. An integer value, another key, the name
    // inside an array, truncated XML, non-XML text and an empty file all give "Unknown". The "9"
    // in the nested dict must not be picked up.
    const std::pair<QByteArray, const char*> cases[] = {
        {plist("<dict><key>CFBundleName</key><string>Nixora</string>"
               "<key>CFBundleShortVersionString</key><string>2.3.4</string></dict>"),
         "2.3.4"},
        // Values of other keys, nested or not, are skipped whole.
        {plist("<dict><key>Nested</key><dict><key>CFBundleShortVersionString</key><string>9</string></dict>"
               "<key>List</key><array><string>x</string></array>"
               "<key>CFBundleShortVersionString</key><string>1.0 beta</string></dict>"),
         "1.0 beta"},
        {plist("<dict><key>CFBundleShortVersionString</key><integer>3</integer></dict>"), "Unknown"},
        {plist("<dict><key>CFBundleVersion</key><string>5</string></dict>"), "Unknown"},
        {plist("<array><string>CFBundleShortVersionString</string></array>"), "Unknown"},
        {plist("<dict><key>CFBundleShortVersionString</key><string>1.0"), "Unknown"},
        {"not a property list", "Unknown"},
        {"", "Unknown"},
    };
    int n = 0;
    for (const auto& [content, expected] : cases) {
        // Each case gets its own file, Info0.plist, Info1.plist and so on, so no case reads
        // another's content.
        const QString path = dir.filePath(QStringLiteral("Info%1.plist").arg(n++));
        ASSERT_TRUE(testsupport::writeAll(path, content));
        EXPECT_EQ(VersionReader::versionFromPropertyList(path), QString::fromUtf8(expected)) << content.toStdString();
    }
    EXPECT_EQ(VersionReader::versionFromPropertyList(dir.filePath(QStringLiteral("missing.plist"))), QStringLiteral("Unknown"));
    EXPECT_EQ(VersionReader::versionFromPropertyList(dir.path()), QStringLiteral("Unknown"));
}

TEST(VersionReaderTest, PropertyListLivesTwoFoldersAboveTheExecutable)
{
    EXPECT_EQ(VersionReader::propertyListPathFor(QStringLiteral("/opt/nixora/bin/nixora-cli")),
              QStringLiteral("/opt/nixora/Info.plist"));
    // Two folders above /bin/nixora-cli is the root, so the file is expected at "/Info.plist".
    EXPECT_EQ(VersionReader::propertyListPathFor(QStringLiteral("/bin/nixora-cli")), QStringLiteral("/Info.plist"));
    EXPECT_FALSE(VersionReader::executablePath().isEmpty());
}

} // namespace
