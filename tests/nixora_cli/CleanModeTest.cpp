#include "CleanMode.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString firstWord(const char* tool, const QString& path)
{
    return testsupport::run(QString::fromLatin1(tool), {path}).out.section(QLatin1Char(' '), 0, 0);
}

TEST(CleanModeTest, DigestBlockMatchesCoreutilsOrStaysEmpty)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.jpg"));
    ASSERT_TRUE(testsupport::writeAll(empty, {}));
    for (const QString& path : {empty, testsupport::dataPath(QStringLiteral("images/BlueSquare.jpg"))}) {
        EXPECT_EQ(CleanMode::digestBlock(QStringLiteral("Original File Hashes:"), CleanMode::digestsOf(path)),
                  (QStringList{QStringLiteral("Original File Hashes:"),
                               QStringLiteral("  MD5: ") + firstWord("md5sum", path),
                               QStringLiteral("  SHA1: ") + firstWord("sha1sum", path),
                               QStringLiteral("  SHA256: ") + firstWord("sha256sum", path)}));
    }
    const QString missing = dir.filePath(QStringLiteral("missing.jpg"));
    EXPECT_EQ(CleanMode::digestBlock(QStringLiteral("Modified File Hashes:"), CleanMode::digestsOf(missing)),
              (QStringList{QStringLiteral("Modified File Hashes:"), QStringLiteral("  MD5: "),
                           QStringLiteral("  SHA1: "), QStringLiteral("  SHA256: ")}));
}

TEST(CleanModeTest, BackupPathCountsPastEverythingThatExists)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("a.jpg"));
    EXPECT_EQ(CleanMode::backupPathFor(photo), photo + QStringLiteral(".backup"));
    ASSERT_TRUE(testsupport::writeAll(photo + QStringLiteral(".backup"), "x"));
    // A folder and a dangling link are in the way too.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a.jpg.1.backup")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), photo + QStringLiteral(".2.backup")));
    EXPECT_EQ(CleanMode::backupPathFor(photo), photo + QStringLiteral(".3.backup"));
}

} // namespace
