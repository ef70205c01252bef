#include "platform/private/ImageReencoder.h"
#include "platform/private/VipsModule.h"

#include "ImageOracle.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <dlfcn.h>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The module beside the test program (build/bin -> build/lib/nixora) does
// the re-encode; the decoded pixels are compared outside it.
TEST(VipsModuleTest, ReencodesThroughTheModuleBesideTheProgram)
{
    EXPECT_EQ(QFileInfo(VipsModule::defaultPath()).canonicalFilePath(),
              QFileInfo(QStringLiteral(NIXORA_BUILD_DIR "/lib/nixora/libnixora-vips.so")).canonicalFilePath());
    const QByteArray png = readAll(dataPath(QStringLiteral("images/gps-text.png")));
    QString reason;
    const auto encoded = ImageReencoder::reencode(png, {}, &reason);
    ASSERT_TRUE(encoded) << qPrintable(reason);
    EXPECT_TRUE(encoded->startsWith("\x89PNG"));
    EXPECT_TRUE(samePixels(png, *encoded));
}

// What cannot be the module is refused with one diagnostic line naming it,
// without a crash.
TEST(VipsModuleTest, RefusesWhatIsNotTheModule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString text = dir.filePath(QStringLiteral("libnixora-vips.so"));
    ASSERT_TRUE(writeAll(text, "not a library"));
    Dl_info info{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&std::strlen), &info), 0);
    const QString withoutEntry = QFile::decodeName(info.dli_fname); // the C library

    for (const QString& path : {dir.filePath(QStringLiteral("missing/libnixora-vips.so")), text, withoutEntry}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(VipsModule::load(path), nullptr) << qPrintable(path);
        const QString log = QString::fromStdString(testing::internal::GetCapturedStdout());
        EXPECT_EQ(log.count(QLatin1Char('\n')), 1) << qPrintable(log);
        EXPECT_TRUE(log.contains(QStringLiteral("error VipsModule"))
                    && log.contains(QStringLiteral("Cannot load the image module ") + path + QStringLiteral(": ")))
            << qPrintable(log);
    }
}

} // namespace
