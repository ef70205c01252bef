#include "engine/CleaningQueue.h"

#include "engine/NotificationCenter.h"
#include "engine/Settings.h"
#include "model/MetaFile.h"
#include "model/MetaProperty.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <vector>

using testsupport::copyData;
using testsupport::writeAll;

namespace {

// Answers by its file name: clean* are cleaned (Make, Model), empty* answer
// yes with no cleared keys, everything else answers no. Three properties
// before a clean, one after.
class FakeFile : public MetaFile
{
public:
    explicit FakeFile(const QString& path)
        : MetaFile(path)
    {
        finishConstruction();
    }

    void load() override
    {
        MetaFile::load();
        QVariantMap values { { QStringLiteral("Orientation"), 1 } };
        if (!m_cleared) {
            values.insert(QStringLiteral("Make"), QStringLiteral("x"));
            values.insert(QStringLiteral("Model"), QStringLiteral("y"));
        }
        m_properties.push_back(MetaProperty::create(QStringLiteral("{TIFF}"), PropertyValue(QVariant(values))));
    }

    bool clearProperties(const CleaningInfo&, const std::optional<QString>&, const QDateTime&) override
    {
        const QString name = fileName();
        if (name.startsWith(QStringLiteral("clean"))) {
            m_lastClearedKeys = { QStringLiteral("Make"), QStringLiteral("Model") };
            m_cleared = true;
            return true;
        }
        m_lastClearedKeys.clear();
        return name.startsWith(QStringLiteral("empty"));
    }

private:
    bool m_cleared = false;
};

struct Recorder : CleaningQueueDelegate
{
    std::mutex mutex;
    QStringList calls;
    QList<QThread*> threads;
    std::function<void(CleaningQueue&, MetaFile&)> onWillClean;

    void record(const QString& call)
    {
        std::lock_guard lock(mutex);
        calls << call;
        threads << QThread::currentThread();
    }
    void cleaningQueueDidStart(CleaningQueue&) override { record(QStringLiteral("start")); }
    void cleaningQueueDidStop(CleaningQueue&, int cleaned, int skipped, int total, bool cancelled) override
    {
        record(QStringLiteral("stop %1 %2 %3 %4").arg(cleaned).arg(skipped).arg(total).arg(cancelled));
    }
    void cleaningQueueWillClean(CleaningQueue& queue, MetaFile& file, int processed, int total) override
    {
        record(QStringLiteral("will %1 %2 %3").arg(file.fileName()).arg(processed).arg(total));
        if (onWillClean)
            onWillClean(queue, file);
    }
    void cleaningQueueDidClean(CleaningQueue&, MetaFile& file, bool cleaned, int processed, int total) override
    {
        record(QStringLiteral("did %1 %2 %3 %4 %5")
                   .arg(file.fileName())
                   .arg(cleaned)
                   .arg(processed)
                   .arg(total)
                   .arg(file.status()));
    }
};

QStringList rowTexts(const LogInfo& log)
{
    QStringList texts;
    for (const LogInfoRow& row : log.logs()) {
        texts << (row.visible ? QString() : QStringLiteral("*")) + row.filename + QLatin1Char('|') + row.log
                + QLatin1Char('|') + QString::number(row.b) + QLatin1Char('|') + QString::number(row.a);
    }
    return texts;
}

// Every user folder (settings store, activity logs, temporary copies) lives
// in a temporary folder for the time of a test.
class CleaningQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_home.isValid());
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" }) {
            m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            const QString folder = m_home.filePath(QString::fromLatin1(name));
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv(name, QFile::encodeName(folder));
        }
        m_wiped = Settings::shared().filesWipedOverTime;
    }

    void TearDown() override
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    QString makeFile(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        writeAll(path, "not really an image");
        return path;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_home;
    qint64 m_wiped = 0;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

} // namespace

TEST_F(CleaningQueueTest, AnEmptyRunLogsStartAndFinish)
{
    Recorder recorder;
    auto queue = std::make_shared<CleaningQueue>(&recorder);
    queue->start();
    queue->waitUntilFinished();

    EXPECT_EQ(recorder.calls, (QStringList { QStringLiteral("start"), QStringLiteral("stop 0 0 0 0") }));
    EXPECT_EQ(rowTexts(queue->logInfo()),
        (QStringList { QStringLiteral("*|Clear EXIF Data queue started.|0|0"),
            QStringLiteral("*|-> Clear EXIF Data queue finished.|0|0") }));
    EXPECT_EQ(queue->logInfo().filesScanned(), 0);
    EXPECT_FALSE(queue->isRunning());
}

TEST_F(CleaningQueueTest, CountsRowsAndCallbacksOfARunWithFilesAppendedMeanwhile)
{
    const QString cleaned = makeFile(QStringLiteral("clean.jpg"));
    const QString empty = makeFile(QStringLiteral("empty.jpg"));
    const QString same = makeFile(QStringLiteral("same.png"));
    const QString late = makeFile(QStringLiteral("clean-late.jpg"));

    Recorder recorder;
    auto queue = std::make_shared<CleaningQueue>(&recorder);
    queue->setFileFactory([](const QString& path) { return std::make_unique<FakeFile>(path); });
    // The first file appends another one while the run is going on.
    recorder.onWillClean = [&](CleaningQueue& q, MetaFile& file) {
        if (file.fileUrl() == cleaned)
            q.append({ late });
    };
    queue->append({ cleaned, empty, same });
    queue->start();
    queue->start(); // no second thread while running
    queue->waitUntilFinished();

    EXPECT_EQ(recorder.calls,
        (QStringList {
            QStringLiteral("start"),
            QStringLiteral("will clean.jpg 0 3"),
            QStringLiteral("did clean.jpg 1 1 4 Cleaned"),
            QStringLiteral("will empty.jpg 1 4"),
            QStringLiteral("did empty.jpg 0 2 4 No change"),
            QStringLiteral("will same.png 2 4"),
            QStringLiteral("did same.png 0 3 4 No change"),
            QStringLiteral("will clean-late.jpg 3 4"),
            QStringLiteral("did clean-late.jpg 1 4 4 Cleaned"),
            QStringLiteral("stop 2 2 4 0"),
        }));
    for (QThread* thread : recorder.threads)
        EXPECT_NE(thread, QThread::currentThread());
    EXPECT_EQ(queue->total(), 0);

    const LogInfo& log = queue->logInfo();
    EXPECT_EQ(log.filesScanned(), 4);
    EXPECT_EQ(log.filesWiped(), 2);
    EXPECT_EQ(log.totalFilesWipedOverTime(), m_wiped + 2);
    EXPECT_EQ(Settings::shared().filesWipedOverTime, m_wiped + 2);
    // A yes without cleared keys is reloaded (after count), a no keeps the before count.
    EXPECT_EQ(rowTexts(log),
        (QStringList {
            QStringLiteral("*|Clear EXIF Data queue started.|0|0"),
            cleaned + QStringLiteral("|Make,Model|3|1"),
            empty + QStringLiteral("||3|3"),
            same + QStringLiteral("||3|3"),
            late + QStringLiteral("|Make,Model|3|1"),
            QStringLiteral("*|-> Clear EXIF Data queue finished.|0|0"),
        }));
    for (const LogInfoRow& row : log.logs())
        EXPECT_EQ(row.outputFilename, std::nullopt);
}

TEST_F(CleaningQueueTest, RealSampleFilesThroughARealQueue)
{
    const QString photo = copyData(QStringLiteral("images/DSCN0010.jpg"), m_dir.path());
    const QString letter = copyData(QStringLiteral("documents/letter.odt"), m_dir.path());
    if (MetaFile::create(photo)->properties().empty())
        GTEST_SKIP() << "the image handler has not landed yet";

    Recorder recorder;
    auto queue = std::make_shared<CleaningQueue>(&recorder);
    queue->append({ photo, letter });
    queue->start();
    queue->waitUntilFinished();

    EXPECT_EQ(recorder.calls.last(), QStringLiteral("stop 1 1 2 0"));
    const LogInfo& log = queue->logInfo();
    EXPECT_EQ(log.filesScanned(), 2);
    EXPECT_EQ(log.filesWiped(), 1);
    EXPECT_EQ(log.totalFilesWipedOverTime(), m_wiped + 1);
    const QList<LogInfoRow> rows = log.logs();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].log, QStringLiteral("Clear EXIF Data queue started."));
    EXPECT_EQ(rows[1].filename, photo);
    EXPECT_TRUE(rows[1].visible);
    EXPECT_FALSE(rows[1].log.isEmpty());
    EXPECT_GT(rows[1].b, rows[1].a);
    EXPECT_EQ(rows[1].filetype, QStringLiteral("JPEG image"));
    EXPECT_EQ(rows[2].filename, letter);
    EXPECT_TRUE(rows[2].log.isEmpty());
    EXPECT_EQ(rows[2].b, rows[2].a);
    EXPECT_EQ(rows[3].log, QStringLiteral("-> Clear EXIF Data queue finished."));

    // The independent oracle: exiv2 finds no camera make in the cleaned photo.
    const auto exiv2 = testsupport::run(QStringLiteral("exiv2"), { QStringLiteral("-pa"), photo });
    EXPECT_FALSE(exiv2.out.contains(QStringLiteral("Exif.Image.Make")));
}
