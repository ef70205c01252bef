#include "FuzzEntryPoints.h"
#include "ImageOracle.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace testsupport;

namespace {

const char* const kSamples[] = {"images/DSCN0010.jpg", "images/Canon_40D.jpg",     "images/gps-text.png",
                                "images/gps.webp",     "images/two-page-icc.tiff", "documents/minimal-document.pdf"};

// Files per run: few by default (CI), NIXORA_KILL_FILES=1000 for the full exercise.
int fileCount()
{
    const int wanted = qEnvironmentVariableIntValue("NIXORA_KILL_FILES");
    return wanted > 0 ? wanted : 24;
}

struct Corpus
{
    QString folder;
    QStringList paths;
    QMap<QString, QByteArray> originals; // path -> the bytes it started with
};

Corpus makeCorpus(const QString& folder, int count)
{
    Corpus corpus{folder, {}, {}};
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QString sample = QString::fromLatin1(kSamples[i % std::size(kSamples)]);
        const QString name = QStringLiteral("f%1.").arg(i, 4, 10, QLatin1Char('0')) + QFileInfo(sample).suffix();
        const QString path = copyData(sample, folder, name);
        corpus.paths.append(path);
        corpus.originals.insert(path, readAll(path));
    }
    return corpus;
}

bool isPdf(const QString& path)
{
    return path.endsWith(QStringLiteral(".pdf"));
}

// "Fully cleaned and decodable", told by exiftool, qpdf and decoded pixels.
::testing::AssertionResult cleanedAndDecodable(const QString& path, const QByteArray& original)
{
    const ExifFields fields = exiftoolFields(path);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const QString name = fieldName(it.key());
        if (name == QStringLiteral("Warning") || name == QStringLiteral("Error"))
            return ::testing::AssertionFailure() << path.toStdString() << ": exiftool " << it.value().toStdString();
        if (isPdf(path)) {
            if (fieldGroup(it.key()) == QStringLiteral("PDF")
                && QStringList{QStringLiteral("Producer"), QStringLiteral("Creator"), QStringLiteral("Author"),
                               QStringLiteral("CreateDate"), QStringLiteral("ModifyDate")}
                       .contains(name))
                return ::testing::AssertionFailure() << path.toStdString() << " keeps " << it.key().toStdString();
        } else if (!allowedAfterClearAll(it.key(), path.endsWith(QStringLiteral(".webp")))) {
            return ::testing::AssertionFailure() << path.toStdString() << " keeps " << it.key().toStdString();
        }
    }
    if (isPdf(path)) {
        const auto check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        if (check.exitCode != 0 && check.exitCode != 3)
            return ::testing::AssertionFailure() << path.toStdString() << ": qpdf --check " << check.out.toStdString();
    } else if (!samePixels(original, readAll(path))) {
        return ::testing::AssertionFailure() << path.toStdString() << ": pixels differ from the input";
    }
    return ::testing::AssertionSuccess();
}

// Every file as it was, or wholly cleaned; nothing else in the folder.
void expectOnlyValidOutcomes(const Corpus& corpus, bool mustBeCleaned)
{
    for (const QString& path : corpus.paths) {
        const QByteArray now = readAll(path);
        const QByteArray& original = corpus.originals.value(path);
        if (!mustBeCleaned && now == original)
            continue;
        EXPECT_NE(now, original) << path.toStdString() << " not cleaned";
        EXPECT_TRUE(cleanedAndDecodable(path, original));
    }
}

QStringList temporaries(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*nixora-*")}, QDir::Files | QDir::Hidden);
}

struct Runner
{
    QString program;
    QStringList leading;
};

Runner cli()
{
    return {QStringLiteral(NIXORA_CLI_PATH), {}};
}

Runner queue()
{
    return {QStringLiteral(NIXORA_QUEUE_DRIVER), {}};
}

// Starts a run over `paths` and kills it after `delayMs`; answers whether it was still running.
bool runAndKill(const Runner& runner, const QStringList& paths, int delayMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(runner.program, runner.leading + paths);
    if (!process.waitForStarted())
        return false;
    const bool finished = process.waitForFinished(delayMs);
    if (!finished)
        process.kill(); // SIGKILL
    process.waitForFinished();
    return !finished;
}

class KilledRunTest : public ::testing::Test
{
protected:
    void SetUp() override { FuzzEntryPoints::setUp(false); }

    // Runs killed at random moments, then one to the end.
    void killSeveralTimes(const Runner& runner)
    {
        // A whole run over a copy tells how long one takes; kills fall anywhere in it.
        const Corpus trial = makeCorpus(m_folder.filePath(QStringLiteral("trial")), fileCount());
        QElapsedTimer timer;
        timer.start();
        (void)run(runner.program, runner.leading + trial.paths);
        int span = std::max(40, static_cast<int>(timer.elapsed() * 9 / 10));

        const Corpus corpus = makeCorpus(m_folder.filePath(QStringLiteral("files")), fileCount());
        std::mt19937 random(20261213);
        int killed = 0;
        // The trial's time is only a guess: on a loaded machine it may have
        // taken far longer than the runs after it. A run that ends before its
        // kill shortens the span, and rounds go on until four kills came.
        for (int round = 0; round < 12 && killed < 4; ++round) {
            const int delay = std::uniform_int_distribution<int>(20, span)(random);
            QElapsedTimer runTimer;
            runTimer.start();
            if (runAndKill(runner, corpus.paths, delay))
                ++killed;
            else
                span = std::max(40, static_cast<int>(runTimer.elapsed() * 9 / 10));
            expectOnlyValidOutcomes(corpus, false);
        }
        EXPECT_GT(killed, 0) << "no run was still going when the kill came";

        const auto last = run(runner.program, runner.leading + corpus.paths);
        EXPECT_TRUE(last.exitCode == 0 || last.exitCode == 1) << last.err.toStdString();
        SCOPED_TRACE("the last run said: " + last.err.toStdString() + last.out.toStdString());
        expectOnlyValidOutcomes(corpus, true);
        EXPECT_EQ(temporaries(corpus.folder), QStringList());
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(KilledRunTest, CommandLineRunKilledAtRandomMoments)
{
    killSeveralTimes(cli());
}

TEST_F(KilledRunTest, QueueRunKilledAtRandomMoments)
{
    killSeveralTimes(queue());
}

// Two processes on the same files at once: both end on their own, and every
// file ends wholly cleaned.
TEST_F(KilledRunTest, TwoProcessesOnTheSameFiles)
{
    const Corpus corpus = makeCorpus(m_folder.filePath(QStringLiteral("files")), 12);
    QProcess first;
    QProcess second;
    for (QProcess* process : {&first, &second}) {
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
    }
    first.start(cli().program, corpus.paths);
    second.start(queue().program, corpus.paths);
    ASSERT_TRUE(first.waitForFinished(300000));
    ASSERT_TRUE(second.waitForFinished(300000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    expectOnlyValidOutcomes(corpus, true);
    EXPECT_EQ(temporaries(corpus.folder), QStringList());
}

// Files deleted or replaced by others while a run goes over them: no crash,
// and every file there is one of the contents it had, or that content cleaned.
TEST_F(KilledRunTest, FilesDeletedOrReplacedDuringTheRun)
{
    Corpus corpus = makeCorpus(m_folder.filePath(QStringLiteral("files")), 18);
    const QString spare = m_folder.filePath(QStringLiteral("spare"));
    QDir().mkpath(spare);
    std::atomic<bool> done{false};
    std::thread meddler([&] {
        int i = 0;
        while (!done.load()) {
            const QString path = corpus.paths[i % corpus.paths.size()];
            if (i % 2 == 0) {
                QFile::remove(path);
            } else {
                // Replaced in one step by a fresh copy of the same sample.
                const QString fresh = spare + QStringLiteral("/fresh");
                writeAll(fresh, corpus.originals.value(path));
                ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData());
            }
            ++i;
            QThread::msleep(15);
        }
    });
    const auto result = run(cli().program, corpus.paths);
    done.store(true);
    meddler.join();
    EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 1) << result.err.toStdString();
    for (const QString& path : corpus.paths) {
        if (!QFileInfo::exists(path))
            continue;
        const QByteArray now = readAll(path);
        if (now != corpus.originals.value(path)) {
            EXPECT_TRUE(cleanedAndDecodable(path, corpus.originals.value(path)));
        }
    }
    EXPECT_EQ(temporaries(corpus.folder), QStringList());
}

// A file that grows while it is cleaned is either left to its writer or, if
// it held still long enough, replaced by a whole cleaned copy; never a mix.
TEST_F(KilledRunTest, FileGrowingWhileRead)
{
    const QString folder = m_folder.filePath(QStringLiteral("growing"));
    QDir().mkpath(folder);
    const QString path = copyData(QStringLiteral("images/DSCN0010.jpg"), folder);
    const QByteArray original = readAll(path);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        QFile file(path);
        if (!file.open(QIODevice::Append))
            return;
        while (!done.load()) {
            file.write(QByteArray(512, 'z'));
            file.flush();
            QThread::msleep(2);
        }
    });
    for (int i = 0; i < 3; ++i) {
        const auto result = run(cli().program, {path});
        EXPECT_EQ(result.exitCode == 0 || result.exitCode == 1, true) << result.out.toStdString();
    }
    done.store(true);
    writer.join();
    const QByteArray now = readAll(path);
    if (!now.startsWith(original)) {
        EXPECT_TRUE(cleanedAndDecodable(path, original));
    }
    EXPECT_EQ(temporaries(folder), QStringList());
}
