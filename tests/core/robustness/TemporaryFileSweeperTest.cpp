/*
 * Checks which leftovers of a killed write the temporary-file sweep deletes from a folder. Two
 * unheld candidates go. A candidate whose descriptor was passed to hold stays, and so do
 * look-alike names, a folder and a symbolic link. After the held descriptor is closed, a second
 * sweep removes that last candidate.
 */
#include "platform/TemporaryFileSweeper.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace testsupport;

// Left by a killed run: removed. Held by a live writer, or merely similar in
// name, or not a regular file: kept.
TEST(TemporaryFileSweeperTest, RemovesOnlyUnheldTemporaries)
{
    QTemporaryDir folder;
    const auto make = [&](const QString& name) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(writeAll(path, "x"));
        return path;
    };
    make(QStringLiteral(".a.jpg.nixora-Ab12Cd"));
    make(QStringLiteral(".b.pdf.nixora-zzzzzz"));
    // Opened below and registered with hold, so the first sweep must leave it in place.
    const QString held = make(QStringLiteral(".c.png.nixora-XyZ123"));
    make(QStringLiteral(".photo.jpg.backup"));
    // Same marker but no leading dot, so it is kept; it is also the target of the link below.
    make(QStringLiteral("a.jpg.nixora-Ab12Cd"));
    // Five characters follow the marker here, not six as in the removed ones, and the file is
    // kept.
    make(QStringLiteral(".d.jpg.nixora-short"));
    QDir(folder.path()).mkdir(QStringLiteral(".e.jpg.nixora-folder"));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("a.jpg.nixora-Ab12Cd")),
                            folder.filePath(QStringLiteral(".f.jpg.nixora-link00"))));

    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    TemporaryFileSweeper::hold(fd);

    EXPECT_EQ(TemporaryFileSweeper::sweepNow(folder.path()), 2);
    // The listing is sorted by name, so the expected list puts the dot-names first.
    const QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(left,
              QStringList({QStringLiteral(".c.png.nixora-XyZ123"), QStringLiteral(".d.jpg.nixora-short"),
                           QStringLiteral(".e.jpg.nixora-folder"), QStringLiteral(".f.jpg.nixora-link00"),
                           QStringLiteral(".photo.jpg.backup"), QStringLiteral("a.jpg.nixora-Ab12Cd")}));
    ::close(fd);
    // Closing the descriptor ends the hold, so this sweep deletes the one file that was held.
    EXPECT_EQ(TemporaryFileSweeper::sweepNow(folder.path()), 1);
}
