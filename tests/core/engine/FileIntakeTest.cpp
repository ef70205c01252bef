/*
 * Checks FileIntake::take, which turns named paths into the items found and the subset accepted by
 * file type, under a Folders mode and optional limits, and reports whether a limit was hit. The
 * fixture builds a small tree with bundles, links and several document types. full and relative
 * convert between short names under the temporary root and absolute paths, so cases can be written
 * as relative names. A table of cases covers walking, skipping, single-level entries, links and
 * extensions; a second test covers the count and depth limits.
 */
#include "engine/FileIntake.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// top/            one.png, readme.md, inner/two.heic, inner/Helper.app,
//                 loop -> the root, photo-link.jpg -> ../a.jpg
// a.jpg, b.JPEG, Tool.app, link-to-top -> top
class FileIntakeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // Every name gets one byte of content; parent folders are made first so nested names work.
        for (const char* name : {"a.jpg", "b.JPEG", "Tool.app", "top/one.png", "top/readme.md", "top/inner/two.heic",
                                 "top/inner/Helper.app", "paper.pdf", "Report.DOCX", "sheet.ods", "letter.rtf",
                                 "clip.mov", "notes.txt", "old.doc"}) {
            const QString path = m_root.filePath(QLatin1String(name));
            QDir().mkpath(QFileInfo(path).path());
            ASSERT_TRUE(testsupport::writeAll(path, "x"));
        }
        ASSERT_TRUE(
            QFile::link(m_root.filePath(QStringLiteral("top")), m_root.filePath(QStringLiteral("link-to-top"))));
        // top/loop points back at the root, so a walk that followed links inside a folder would
        // never end; its absence from every found list shows it is not followed.
        ASSERT_TRUE(QFile::link(m_root.path(), m_root.filePath(QStringLiteral("top/loop"))));
        ASSERT_TRUE(QFile::link(m_root.filePath(QStringLiteral("a.jpg")),
                                m_root.filePath(QStringLiteral("top/photo-link.jpg"))));
    }

    QStringList full(const QStringList& names) const
    {
        QStringList paths;
        for (const QString& name : names)
            paths << m_root.filePath(name);
        return paths;
    }

    QStringList relative(const QStringList& paths) const
    {
        QStringList names;
        for (const QString& path : paths)
            names << QDir(m_root.path()).relativeFilePath(path);
        return names;
    }

    QTemporaryDir m_root;
};

// found lists everything the intake reached and accepted the part it takes for cleaning; name tags
// the failure messages.
struct Case
{
    const char* name;
    QStringList named;
    FileIntake::Folders folders;
    QStringList found;
    QStringList accepted;
};

TEST_F(FileIntakeTest, FoldersLinksAndTypes)
{
    using F = FileIntake::Folders;
    // The named items mix a folder, a plain file and a bundle.
    const QStringList named{QStringLiteral("top"), QStringLiteral("a.jpg"), QStringLiteral("Tool.app")};
    // In the walk case, breadth first means top's entries one.png and readme.md come first, then
    // the next named item a.jpg, then top/inner's contents one level deeper. The named Tool.app is
    // absent from found there, but under Skip it is found and not accepted. Entries lists top's
    // direct entries, inner included as a folder, without inner's contents or any link.
    const Case cases[] = {
        // Breadth first in order of discovery; a bundle is skipped only among the named items.
        {"walk",
         named,
         F::Walk,
         {QStringLiteral("top/one.png"), QStringLiteral("top/readme.md"), QStringLiteral("a.jpg"),
          QStringLiteral("top/inner/Helper.app"), QStringLiteral("top/inner/two.heic")},
         {QStringLiteral("top/one.png"), QStringLiteral("a.jpg"), QStringLiteral("top/inner/two.heic")}},
        {"folders skipped",
         named,
         F::Skip,
         {QStringLiteral("a.jpg"), QStringLiteral("Tool.app")},
         {QStringLiteral("a.jpg")}},
        {"entries only",
         {QStringLiteral("top")},
         F::Entries,
         {QStringLiteral("top/inner"), QStringLiteral("top/one.png"), QStringLiteral("top/readme.md")},
         {QStringLiteral("top/one.png")}},
        // A named link is followed; links inside the folder (to a file, back up the tree) are not.
        {"named link",
         {QStringLiteral("link-to-top")},
         F::Walk,
         {QStringLiteral("link-to-top/one.png"), QStringLiteral("link-to-top/readme.md"),
          QStringLiteral("link-to-top/inner/Helper.app"), QStringLiteral("link-to-top/inner/two.heic")},
         {QStringLiteral("link-to-top/one.png"), QStringLiteral("link-to-top/inner/two.heic")}},
        {"named link to a file",
         {QStringLiteral("top/photo-link.jpg")},
         F::Skip,
         {QStringLiteral("top/photo-link.jpg")},
         {QStringLiteral("top/photo-link.jpg")}},
        // Documents and movies the core cleans come in; plain text and legacy formats do not.
        {"documents and movies",
         {QStringLiteral("paper.pdf"), QStringLiteral("Report.DOCX"), QStringLiteral("sheet.ods"),
          QStringLiteral("letter.rtf"), QStringLiteral("clip.mov"), QStringLiteral("notes.txt"),
          QStringLiteral("old.doc")},
         F::Skip,
         {QStringLiteral("paper.pdf"), QStringLiteral("Report.DOCX"), QStringLiteral("sheet.ods"),
          QStringLiteral("letter.rtf"), QStringLiteral("clip.mov"), QStringLiteral("notes.txt"),
          QStringLiteral("old.doc")},
         {QStringLiteral("paper.pdf"), QStringLiteral("Report.DOCX"), QStringLiteral("sheet.ods"),
          QStringLiteral("letter.rtf"), QStringLiteral("clip.mov")}},
        {"upper-case extension",
         {QStringLiteral("b.JPEG")},
         F::Walk,
         {QStringLiteral("b.JPEG")},
         {QStringLiteral("b.JPEG")}},
    };
    for (const Case& c : cases) {
        // Each case starts from the same tree, since take only reads it.
        const FileIntake::Result result = FileIntake::take(full(c.named), c.folders);
        EXPECT_EQ(relative(result.found), c.found) << c.name;
        EXPECT_EQ(relative(result.accepted), c.accepted) << c.name;
        // None of these cases reaches the default limits, and every item is readable.
        EXPECT_FALSE(result.limited) << c.name;
        EXPECT_TRUE(result.unreadable.isEmpty()) << c.name;
    }
}

TEST_F(FileIntakeTest, LimitsCutTheWalkShort)
{
    // With {2, 64}, found stops at two items, so a.jpg is cut off and limited is set.
    const FileIntake::Result few = FileIntake::take(full({QStringLiteral("top"), QStringLiteral("a.jpg")}),
                                                    FileIntake::Folders::Walk, {2, 64});
    EXPECT_EQ(relative(few.found), (QStringList{QStringLiteral("top/one.png"), QStringLiteral("top/readme.md")}));
    EXPECT_TRUE(few.limited);

    // With {100, 0}, the walk keeps the named folder's own files and a.jpg but never enters
    // top/inner, and limited is set.
    const FileIntake::Result shallow = FileIntake::take(full({QStringLiteral("top"), QStringLiteral("a.jpg")}),
                                                        FileIntake::Folders::Walk, {100, 0});
    EXPECT_EQ(relative(shallow.found),
              (QStringList{QStringLiteral("top/one.png"), QStringLiteral("top/readme.md"), QStringLiteral("a.jpg")}));
    EXPECT_TRUE(shallow.limited);

    // A deep chain of folders ends at the depth limit instead of running on.
    QString deep = m_root.filePath(QStringLiteral("deep"));
    // Eighty nested d folders put bottom.jpg deeper than the default limits reach, so nothing is
    // found and limited is set.
    for (int i = 0; i < 80; ++i)
        deep += QStringLiteral("/d");
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_TRUE(testsupport::writeAll(deep + QStringLiteral("/bottom.jpg"), "x"));
    const FileIntake::Result chain = FileIntake::take(full({QStringLiteral("deep")}), FileIntake::Folders::Walk);
    EXPECT_TRUE(chain.found.isEmpty());
    EXPECT_TRUE(chain.limited);
}

} // namespace
