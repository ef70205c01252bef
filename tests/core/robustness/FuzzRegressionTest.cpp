#include "FuzzEntryPoints.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace testsupport;

// Every input a fuzz target once failed on, and the hand-written seeds, fed
// to the same entry point again: under the sanitizer build a fault that
// comes back stops the test, and a memory blow-up shows in the peak size.
TEST(FuzzRegressionTest, KeptFindingsAndSeedsRunCleanly)
{
    FuzzEntryPoints::setUp(false);
    int replayed = 0;
    for (const auto& target : FuzzEntryPoints::targets()) {
        const QString name = QString::fromLatin1(target.name);
        const QStringList folders = {dataPath(QStringLiteral("fuzz-regressions/") + name),
                                     QStringLiteral(NIXORA_SOURCE_DIR "/tests/fuzz/seeds/") + name};
        for (const QString& folder : folders) {
            for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
                SCOPED_TRACE((name + QLatin1Char('/') + file.fileName()).toStdString());
                const QByteArray bytes = readAll(file.filePath());
                (void)captureStdout([&] {
                    target.run(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
                });
                ++replayed;
            }
        }
    }
    EXPECT_GT(replayed, 0);
    rusage usage{};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 1536L * 1024) << "peak resident size in KiB";
}
