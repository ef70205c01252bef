/*
 * Tests the file and data digests of Hasher against the coreutils digest tools and against fixed
 * expected values, and checks that inputs that cannot be read give no result. It also covers
 * ReuseScope. Within a scope, digests must keep the order in which they were asked for, and kinds
 * the scope itself requests must come back under their own kind. A file whose content changed must
 * be hashed afresh, even when its size and modification time match. The chunk size is process-wide
 * state, so the test that changes it restores the old value through a guard.
 */
#include "platform/Hasher.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::dataPath;

// The first word a coreutils digest tool prints for the file.
QString coreutilsDigest(const char* tool, const QString& path)
{
    const auto result = testsupport::run(QString::fromLatin1(tool), {path});
    // The tools print the digest, a space and the file name, so the first space-separated field is
    // the digest.
    return result.out.section(QLatin1Char(' '), 0, 0);
}

// Saves the chunk size when constructed and restores it when destroyed. A test that changes the
// size thus leaves the shared setting as it found it, even when a failed ASSERT returns early.
class ChunkSizeGuard
{
public:
    ChunkSizeGuard()
        : m_saved(Hasher::chunkSize())
    {
    }
    ~ChunkSizeGuard() { Hasher::setChunkSize(m_saved); }

private:
    qint64 m_saved;
};

TEST(HasherTest, DigestsEqualCoreutilsOnSamplesAndEmptyFile)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(testsupport::writeAll(empty, {}));
    // The empty file covers zero-length input beside three sample files.
    const QStringList files = {empty, dataPath(QStringLiteral("images/DSCN0010.jpg")),
                               dataPath(QStringLiteral("images/BlueSquare.jpg")),
                               dataPath(QStringLiteral("documents/minimal-document.pdf"))};
    const std::pair<Hasher::Kind, const char*> tools[] = {
        {Hasher::Kind::md5, "md5sum"},       {Hasher::Kind::sha1, "sha1sum"},     {Hasher::Kind::sha224, "sha224sum"},
        {Hasher::Kind::sha256, "sha256sum"}, {Hasher::Kind::sha384, "sha384sum"}, {Hasher::Kind::sha512, "sha512sum"},
    };
    for (const QString& file : files) {
        // value_or turns a missing digest into text that no tool prints, so a failure shows as a
        // mismatch instead of throwing on an empty optional.
        for (const auto& [kind, tool] : tools)
            EXPECT_EQ(Hasher::hashOfFile(file, kind).value_or(QStringLiteral("none")), coreutilsDigest(tool, file))
                << tool << " " << file.toStdString();
    }
    EXPECT_EQ(Hasher::md5(empty), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

// These kinds have no coreutils tool, so the expected digests are fixed strings.
TEST(HasherTest, Md2AndMd4MatchTheirReferenceVectors)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty"));
    const QString abc = dir.filePath(QStringLiteral("abc"));
    ASSERT_TRUE(testsupport::writeAll(empty, {}));
    ASSERT_TRUE(testsupport::writeAll(abc, "abc"));
    // RFC 1319 and RFC 1320 test suites.
    EXPECT_EQ(Hasher::md2(empty), QStringLiteral("8350e5a3e24c153df2275c9f80692773"));
    EXPECT_EQ(Hasher::md2(abc), QStringLiteral("da853b0d3f88d99b30283a69e6ded6bb"));
    EXPECT_EQ(Hasher::md4(empty), QStringLiteral("31d6cfe0d16ae931b73c59d7e0c089c0"));
    EXPECT_EQ(Hasher::md4(abc), QStringLiteral("a448017aaf21d8525fc10ae87aa6729d"));
}

// An empty path, a missing file and a directory all give an empty optional, both from the
// single-kind calls and from hashesOfFile with several kinds.
TEST(HasherTest, UnreadableInputsGiveNone)
{
    QTemporaryDir dir;
    EXPECT_FALSE(Hasher::md5(QString()));
    EXPECT_FALSE(Hasher::md5(dir.filePath(QStringLiteral("missing.jpg"))));
    EXPECT_FALSE(Hasher::sha256(dir.path()));
    EXPECT_FALSE(Hasher::hashesOfFile(dir.path(), {Hasher::Kind::md5, Hasher::Kind::sha1}));
    // Skipped when running as root, since root can still read a file with no permissions.
    if (geteuid() != 0) {
        const QString locked = dir.filePath(QStringLiteral("locked"));
        ASSERT_TRUE(testsupport::writeAll(locked, "secret"));
        // Clears every permission bit, so opening the file for reading fails.
        QFile::setPermissions(locked, QFileDevice::Permissions());
        EXPECT_FALSE(Hasher::sha1(locked));
    }
}

TEST(HasherTest, OnePassGivesTheSameDigestsAsSinglePassesInOrder)
{
    const QString file = dataPath(QStringLiteral("images/Canon_40D.jpg"));
    // hashesOfFile returns one digest per kind, in the asked order, each equal to the matching
    // single call; an MD5 digest is 32 hex characters.
    const auto all = Hasher::hashesOfFile(file, {Hasher::Kind::md5, Hasher::Kind::sha1, Hasher::Kind::sha256});
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, (QList<QString>{*Hasher::md5(file), *Hasher::sha1(file), *Hasher::sha256(file)}));
    EXPECT_EQ(all->at(0).size(), 32);
}

TEST(HasherTest, ReuseScopeAnswersKnownDigestsInAnyOrderAndNeverForChangedContent)
{
    const Hasher::ReuseScope scope;
    const QString sample = dataPath(QStringLiteral("images/Canon_40D.jpg"));
    const QString md5 = coreutilsDigest("md5sum", sample);
    // The first read of the sample within the scope produces its MD5, and the calls below ask for
    // that kind again mixed with others.
    ASSERT_EQ(Hasher::md5(sample), md5);
    // A known digest mixed with new ones keeps the asked order.
    EXPECT_EQ(Hasher::hashesOfFile(sample, {Hasher::Kind::sha256, Hasher::Kind::md5, Hasher::Kind::sha1}),
              (QList<QString>{coreutilsDigest("sha256sum", sample), md5, coreutilsDigest("sha1sum", sample)}));
    // Digesting the same bytes as data gives the same MD5 as digesting the file.
    EXPECT_EQ(Hasher::hashesOfData(testsupport::readAll(sample), {Hasher::Kind::md5}), QList<QString>{md5});

    // Rewritten at once with the same size and the old modification time:
    // nothing in the file's identity need differ.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    // The file is hashed with 'a' bytes, then rewritten with the same number of 'b' bytes. Its old
    // times are then restored, so neither size nor modification time tells the two contents apart.
    ASSERT_TRUE(testsupport::writeAll(path, QByteArray(4096, 'a')));
    const QString first = Hasher::md5(path).value();
    struct stat before
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    ASSERT_TRUE(testsupport::writeAll(path, QByteArray(4096, 'b')));
    // utimensat takes the access time first and the modification time second.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    // The expected digest is computed from the same bytes through hashesOfData, which never reads
    // the file.
    EXPECT_EQ(Hasher::md5(path), Hasher::hashesOfData(QByteArray(4096, 'b'), {Hasher::Kind::md5}).front());
    EXPECT_NE(Hasher::md5(path), first);

    // Replaced by another file.
    const QString other = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(testsupport::writeAll(other, QByteArray(4096, 'c')));
    // rename puts a different file of the same size at the path; the digest must follow the new
    // content.
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(Hasher::md5(path), Hasher::hashesOfData(QByteArray(4096, 'c'), {Hasher::Kind::md5}).front());
}

// Digests a scope asks for beside those of a call are kept under their own
// kinds, whatever the order of the asks.
TEST(HasherTest, ReuseScopeKeepsTheDigestsItAsksForBesideEachRead)
{
    // The scope asks for three kinds in an order unlike both calls below, so a digest stored or
    // read by position instead of by kind would come back under the wrong kind.
    const Hasher::ReuseScope scope({Hasher::Kind::sha256, Hasher::Kind::md5, Hasher::Kind::sha1});
    const QString sample = dataPath(QStringLiteral("images/DSCN0010.jpg"));
    EXPECT_EQ(Hasher::sha1(sample), coreutilsDigest("sha1sum", sample));
    EXPECT_EQ(Hasher::hashesOfFile(sample, {Hasher::Kind::md5, Hasher::Kind::sha256, Hasher::Kind::sha1}),
              (QList<QString>{coreutilsDigest("md5sum", sample), coreutilsDigest("sha256sum", sample),
                              coreutilsDigest("sha1sum", sample)}));
}

TEST(HasherTest, ChunkSizeDoesNotChangeTheDigest)
{
    const ChunkSizeGuard guard;
    const QString file = dataPath(QStringLiteral("images/DSCN0010.jpg"));
    const QString expected = coreutilsDigest("sha256sum", file);
    // Covers one byte, an odd size, 4096 bytes and 1 << 22 = 4194304 bytes, so chunk boundaries
    // fall in many places of the file.
    for (qint64 size : {qint64(1), qint64(7), qint64(4096), qint64(1) << 22}) {
        Hasher::setChunkSize(size);
        EXPECT_EQ(Hasher::chunkSize(), size);
        EXPECT_EQ(Hasher::sha256(file), expected) << size;
    }
    // A non-positive size would end every digest after zero bytes.
    Hasher::setChunkSize(0);
    // Zero is not kept as the chunk size: the size stays positive and the digest stays correct.
    EXPECT_GT(Hasher::chunkSize(), 0);
    EXPECT_EQ(Hasher::sha256(file), expected);
}

} // namespace
