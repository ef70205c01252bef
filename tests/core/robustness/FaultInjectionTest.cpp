/*
 * Drives cleaning into failure and checks that nothing is lost. The first test arms FaultInjection
 * at one step (read, write, fsync or rename) with a chosen errno, cleans a copied sample
 * in-process, and expects a false result, unchanged bytes, no extra file and a logged message. The
 * second fills a real tmpfs and runs the queue driver as a separate process on it. TearDown
 * disarms, so an assertion that leaves the body early never leaves a point armed for the next
 * test.
 */
#include "handlers/MetaFileFactory.h"
#include "platform/FaultInjection.h"

#include "FuzzEntryPoints.h"
#include "TestSupport.h"
#include "engine/LogInfo.h"
#include "model/MetaFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

using namespace testsupport;

namespace {

class FaultInjectionTest : public ::testing::Test
{
protected:
    void SetUp() override { FuzzEntryPoints::setUp(false); }
    void TearDown() override { FaultInjection::disarm(); }

    QTemporaryDir m_folder;
};

} // namespace

// Whatever step of the write path fails, the input stays byte-identical,
// nothing is left beside it, and one line says what went wrong.
TEST_F(FaultInjectionTest, EveryFailurePointLeavesTheInputWhole)
{
    using Point = FaultInjection::Point;
    const struct
    {
        const char* file;
        Point point;
        int error;
    } cases[] = {
        {"images/Canon_40D.jpg", Point::Read, EIO},
        {"images/Canon_40D.jpg", Point::Write, ENOSPC},
        {"images/Canon_40D.jpg", Point::Fsync, EIO},
        {"images/Canon_40D.jpg", Point::Rename, EXDEV},
        {"images/gps-text.png", Point::Write, EDQUOT},
        {"images/gps-text.png", Point::Rename, EACCES},
        {"images/two-page-icc.tiff", Point::Fsync, EIO},
        {"images/two-page-icc.tiff", Point::Write, ENOSPC},
        {"images/gps.webp", Point::Rename, EROFS},
        {"documents/minimal-document.pdf", Point::Fsync, EIO},
        {"documents/minimal-document.pdf", Point::Rename, EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at point " + std::to_string(int(c.point)));
        // Each case gets its own subfolder, named by its index in cases (0 to 10), so the
        // stray-file check sees only what this case left.
        const QString folder = m_folder.filePath(QString::number(&c - cases));
        QDir().mkpath(folder);
        const QString path = copyData(QString::fromLatin1(c.file), folder);
        const QByteArray before = readAll(path);

        bool cleaned = true;
        const QString log = captureStdout([&] {
            // Arming inside the capture keeps the message printed by the failing step in log.
            FaultInjection::arm(c.point, c.error);
            const auto file = MetaFileFactory::create(path);
            CleaningInfo info;
            info.clearAllProperties = true;
            cleaned = file->clearProperties(info, std::nullopt, QDateTime::currentDateTime());
            // Without this, a case whose step is never reached would pass while testing nothing.
            EXPECT_GT(FaultInjection::reached(), 0) << "the failure point was never reached";
            FaultInjection::disarm();
        });
        EXPECT_FALSE(cleaned);
        EXPECT_EQ(readAll(path), before);
        EXPECT_EQ(strayFiles(folder, {QFileInfo(path).fileName()}), QStringList());
        EXPECT_FALSE(log.trimmed().isEmpty());
        // Only JPEG cases past the read step must name the errno, in the C library's text for it,
        // such as the ENOSPC text in the write case.
        if (c.point != Point::Read && QString::fromLatin1(c.file).endsWith(QStringLiteral(".jpg"))) {
            EXPECT_TRUE(log.contains(QString::fromLocal8Bit(std::strerror(c.error)))) << log.toStdString();
        }
    }
}

// A real full disk (a tiny tmpfs; needs root, as in CI): the queue run ends,
// the input is whole, no temporary file stays, and the activity log already on
// that disk still reads as before.
TEST_F(FaultInjectionTest, FullDiskLeavesInputAndActivityLogWhole)
{
    const QString disk = m_folder.filePath(QStringLiteral("disk"));
    QDir().mkpath(disk);
    // Mounting needs root; without it, or if the mount fails, the test is skipped rather than
    // failed.
    if (::geteuid() != 0 || ::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // Unmounts with MNT_DETACH however the body is left, a failed ASSERT included, so the tmpfs
    // does not outlive the temporary folder.
    struct Unmount
    {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{disk};

    const QString data = disk + QStringLiteral("/data");
    const QString logs = data + QStringLiteral("/Nixora/Acitivty Logs");
    QDir().mkpath(logs);
    LogInfo earlier(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), 1, 1, 1, std::nullopt, std::nullopt);
    earlier.addLog(true, QStringLiteral("old.jpg"), QStringLiteral("image/jpeg"), QStringLiteral("Cleaned"), true, true,
                   std::nullopt, 10, 5);
    const QString earlierPath = logs + QLatin1Char('/') + earlier.fileName();
    ASSERT_TRUE(earlier.write(earlierPath));
    const QByteArray earlierBytes = readAll(earlierPath);

    const QString photo = copyData(QStringLiteral("images/DSCN0010.jpg"), disk);
    const QByteArray before = readAll(photo);
    {
        QFile filler(disk + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Writes 4 KiB blocks until a write comes up short or a flush fails, leaving the tmpfs
        // full; the scope closes the file before the run.
        while (filler.write(block) == block.size() && filler.flush()) { }
    }

    // Pointing XDG_DATA_HOME at the full disk puts the activity log folder made above in the
    // driver's way; the old value is restored right after.
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const auto result = run(QStringLiteral(NIXORA_QUEUE_DRIVER), {photo});
    qputenv("XDG_DATA_HOME", savedData);

    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Exit code 0 with cleaned=0: the full disk fails the file, not the run.
    EXPECT_TRUE(result.out.contains(QStringLiteral("cleaned=0"))) << result.out.toStdString();
    EXPECT_EQ(readAll(photo), before);
    EXPECT_EQ(strayFiles(disk, {QStringLiteral("DSCN0010.jpg"), QStringLiteral("filler")}), QStringList());
    EXPECT_EQ(readAll(earlierPath), earlierBytes);
    const LogInfo reread(earlierPath);
    ASSERT_FALSE(reread.logs().isEmpty());
    EXPECT_EQ(reread.logs().front().filename, QStringLiteral("old.jpg"));
    // A name not ending in .log, hidden ones included, would be a partial log left behind.
    for (const QString& name : QDir(logs).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(name.endsWith(QStringLiteral(".log"))) << name.toStdString();
}
