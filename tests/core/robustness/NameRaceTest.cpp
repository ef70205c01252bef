#include "handlers/MetaFileFactory.h"
#include "model/MetaFile.h"
#include "platform/FaultInjection.h"

#include "FuzzEntryPoints.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Someone who can write the folder being cleaned swaps the input's name
// between their own file and a link to a file of the person cleaning. The
// cleaned content must only ever land in the file that was read.

using namespace testsupport;

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

struct Case
{
    const char* data;
    // The attacker's file has a second name, so that it is written in place.
    bool hardLinked;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.data << (c.hardLinked ? " (hard-linked)" : "");
}

class NameRaceTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        FuzzEntryPoints::setUp(false);
        ASSERT_TRUE(m_root.isValid());
        m_shared = m_root.filePath(QStringLiteral("shared"));
        QDir().mkpath(m_shared);
        // Text the person cleaning would not want replaced by a picture.
        m_victim = m_root.filePath(QStringLiteral("bashrc"));
        m_victimBytes = QByteArray("export PATH=$HOME/bin:$PATH\n").repeated(40);
        ASSERT_TRUE(writeAll(m_victim, m_victimBytes));
        m_picture = readAll(dataPath(QString::fromLatin1(GetParam().data)));
        m_input = m_shared + QStringLiteral("/input.") + QFileInfo(QString::fromLatin1(GetParam().data)).suffix();
    }
    void TearDown() override { FaultInjection::onReach(FaultInjection::Point::Resolve, {}); }

    // A fresh copy of the attacker's file, ready to be put in place.
    void makePicture() const
    {
        const QString fresh = m_shared + QStringLiteral("/fresh");
        (void)writeAll(fresh, m_picture);
        if (GetParam().hardLinked) {
            ::unlink(native(m_shared + QStringLiteral("/second-name")).constData());
            (void)::link(native(fresh).constData(), native(m_shared + QStringLiteral("/second-name")).constData());
        }
    }
    // The input's name now leads to it.
    void putPicture() const
    {
        makePicture();
        putMadePicture();
    }
    void putMadePicture() const
    {
        (void)::rename(native(m_shared + QStringLiteral("/fresh")).constData(), native(m_input).constData());
    }
    // The input's name now is a link to the victim.
    void putLink() const
    {
        const QString link = m_shared + QStringLiteral("/link");
        ::unlink(native(link).constData());
        (void)::symlink(native(m_victim).constData(), native(link).constData());
        (void)::rename(native(link).constData(), native(m_input).constData());
    }

    // One clean of the input: true when it answered cleaned; a refusal must say why.
    bool cleanOnce()
    {
        bool cleaned = false;
        bool failed = false;
        const QString log = captureStdout([&] {
            const auto file = MetaFileFactory::create(m_input);
            cleaned = file->clearProperties(clearEverything(), std::nullopt, QDateTime::currentDateTime());
            failed = file->lastCleanFailed();
        });
        // A copy that a slow swap left in place after it was cleaned has nothing left to remove.
        if (!cleaned && !log.contains(QStringLiteral("No change"))) {
            EXPECT_TRUE(failed);
            EXPECT_FALSE(log.trimmed().isEmpty()) << "a refusal without a message";
            EXPECT_TRUE(log.contains(QStringLiteral("Not cleaned")) || log.contains(QStringLiteral("not cleaned"))
                        || log.contains(QStringLiteral("Error")) || log.contains(QStringLiteral("Failed")))
                << log.toStdString();
        }
        return cleaned;
    }

    QTemporaryDir m_root;
    QString m_shared;
    QString m_victim;
    QByteArray m_victimBytes;
    QByteArray m_picture;
    QString m_input;
};

// A real race: a thread renames the picture and the link over the name
// while the cleaner runs, for a few seconds.
TEST_P(NameRaceTest, FlippingTheNameNeverWritesThroughTheLink)
{
    putPicture();
    // Untouched, the attacker's own file is cleaned like any other.
    ASSERT_TRUE(cleanOnce());
    makePicture();
    std::atomic<bool> stop{false};
    std::thread flipper([&] {
        for (unsigned round = 0; !stop.load(); ++round) {
            putMadePicture();
            // Irregular pauses, some longer than a whole clean, so that the
            // swaps fall at every step of one and some cleans finish.
            std::this_thread::sleep_for(std::chrono::microseconds(50 + (round * 7919) % 6000));
            // The next copy is made while this one is in place.
            makePicture();
            putLink();
            std::this_thread::sleep_for(std::chrono::microseconds(50 + (round * 104729) % 400));
        }
    });
    int rounds = 0;
    int cleaned = 0;
    QElapsedTimer budget;
    budget.start();
    while (rounds < 200 || budget.elapsed() < 2000) {
        ++rounds;
        if (cleanOnce())
            ++cleaned;
        if (readAll(m_victim) != m_victimBytes) {
            ADD_FAILURE() << "the victim changed in round " << rounds;
            break;
        }
    }
    stop = true;
    flipper.join();
    EXPECT_EQ(readAll(m_victim), m_victimBytes);
    EXPECT_TRUE(QFileInfo(m_victim).isFile() && !QFileInfo(m_victim).isSymLink());
    EXPECT_EQ(strayFiles(m_shared,
                         {QStringLiteral("input.jpg"), QStringLiteral("input.pdf"), QStringLiteral("fresh"),
                          QStringLiteral("link"), QStringLiteral("second-name")}),
              QStringList());
    RecordProperty("rounds", rounds);
    RecordProperty("cleaned", cleaned);
}

// The same swap made deterministically at each moment the name is looked
// up, and between the last check and the replacement.
TEST_P(NameRaceTest, SwapAtEachLookupIsRefusedOrHarmless)
{
    using Point = FaultInjection::Point;
    for (const Point point : {Point::Resolve, Point::Replace}) {
        for (int at = 1; at <= (point == Point::Resolve ? 6 : 1); ++at) {
            SCOPED_TRACE((point == Point::Resolve ? "lookup " : "replacement ") + std::to_string(at));
            putPicture();
            int reached = 0;
            FaultInjection::onReach(point, [&] {
                if (++reached == at)
                    putLink();
            });
            cleanOnce();
            FaultInjection::onReach(point, {});
            EXPECT_EQ(readAll(m_victim), m_victimBytes);
            if (reached < at)
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, NameRaceTest,
                         ::testing::Values(Case{"images/Canon_40D.jpg", false}, Case{"images/Canon_40D.jpg", true},
                                           Case{"documents/output_with_metadata_pymupdf.pdf", false},
                                           Case{"documents/output_with_metadata_pymupdf.pdf", true}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             const bool pdf = QString::fromLatin1(param.param.data).endsWith(QStringLiteral(".pdf"));
                             return std::string(pdf ? "Pdf" : "Jpeg")
                                 + (param.param.hardLinked ? "HardLinked" : "Plain");
                         });

// A cleaned file put into an output folder replaces whatever appeared at its
// name meanwhile, and never writes through it.
TEST(OutputFolderRace, ALinkPlantedAtTheOutputNameIsReplacedNotFollowed)
{
    FuzzEntryPoints::setUp(false);
    QTemporaryDir root;
    const QString victim = root.filePath(QStringLiteral("victim.txt"));
    const QByteArray victimBytes("do not overwrite\n");
    ASSERT_TRUE(writeAll(victim, victimBytes));
    const QString out = root.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    QStringList written;
    for (const char* data : {"images/Canon_40D.jpg", "documents/output_with_metadata_pymupdf.pdf"}) {
        SCOPED_TRACE(data);
        const QString input = copyData(QString::fromLatin1(data), root.path());
        const QString name = QFileInfo(input).fileName();
        FaultInjection::onReach(FaultInjection::Point::Replace, [&] {
            (void)::symlink(native(victim).constData(), native(out + QLatin1Char('/') + name).constData());
        });
        const auto file = MetaFileFactory::create(input);
        const bool cleaned = file->clearProperties(clearEverything(), out, QDateTime::currentDateTime());
        FaultInjection::onReach(FaultInjection::Point::Replace, {});
        EXPECT_TRUE(cleaned);
        EXPECT_EQ(readAll(victim), victimBytes);
        EXPECT_FALSE(QFileInfo(out + QLatin1Char('/') + name).isSymLink());
        written << name;
        EXPECT_EQ(strayFiles(out, written), QStringList());
    }
}

} // namespace
