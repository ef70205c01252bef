/*
 * Checks that ActivityLogStore::removeAll empties a log folder of its files, hidden files,
 * subfolders and symbolic links without following any link out of it. It must keep the folder
 * itself, and it must return zero for an empty or missing name.
 */
#include "engine/ActivityLogStore.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::readAll;
using testsupport::writeAll;

TEST(ActivityLogStoreTest, RemovesEveryEntryOfTheFolderAndNothingOutsideIt)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir top(root.path());
    ASSERT_TRUE(top.mkpath(QStringLiteral("logs/older")));
    ASSERT_TRUE(top.mkpath(QStringLiteral("outside/folder")));
    const QString logs = top.filePath(QStringLiteral("logs"));
    writeAll(logs + QStringLiteral("/2024_05_01_10_11_12.log"), "run\n");
    writeAll(logs + QStringLiteral("/.hidden.log"), "run\n");
    writeAll(logs + QStringLiteral("/older/2020_01_01_00_00_00.log"), "run\n");
    const QString outsideFile = top.filePath(QStringLiteral("outside/keep.txt"));
    const QString outsideInFolder = top.filePath(QStringLiteral("outside/folder/keep.txt"));
    writeAll(outsideFile, "mine\n");
    writeAll(outsideInFolder, "mine\n");
    // Links to an outside file and an outside folder, plus one nested link, check that removal
    // deletes each link itself and not what it points to.
    ASSERT_TRUE(QFile::link(outsideFile, logs + QStringLiteral("/file-link")));
    ASSERT_TRUE(QFile::link(top.filePath(QStringLiteral("outside/folder")), logs + QStringLiteral("/folder-link")));
    ASSERT_TRUE(
        QFile::link(top.filePath(QStringLiteral("outside/folder")), logs + QStringLiteral("/older/inner-link")));

    // The expected 5 equals the direct entries of logs: the two log files, the older folder and
    // the two links.
    EXPECT_EQ(ActivityLogStore::removeAll(logs), 5);

    EXPECT_TRUE(QFileInfo(logs).isDir());
    EXPECT_TRUE(QDir(logs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty());
    EXPECT_EQ(readAll(outsideFile), "mine\n");
    EXPECT_EQ(readAll(outsideInFolder), "mine\n");
}

TEST(ActivityLogStoreTest, NoFolderRemovesNothing)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bystander = root.filePath(QStringLiteral("bystander.txt"));
    writeAll(bystander, "mine\n");
    // An empty name must not stand for the working folder.
    const QString previous = QDir::currentPath();
    // The working folder is switched to root for this one call and restored before any expectation
    // runs, so later tests keep their own working folder.
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    const int emptyName = ActivityLogStore::removeAll(QString());
    QDir::setCurrent(previous);

    EXPECT_EQ(emptyName, 0);
    EXPECT_EQ(ActivityLogStore::removeAll(root.filePath(QStringLiteral("missing"))), 0);
    EXPECT_EQ(readAll(bystander), "mine\n");
}
