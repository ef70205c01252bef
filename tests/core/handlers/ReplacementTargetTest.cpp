/*
 * Checks which file a clean rewrites when the path is a plain file, a symbolic link or a hard
 * link, and what survives: inode, mode, owner, and user attributes other than the origin and
 * referrer URLs. Small wrappers around setxattr, getxattr and stat read and write that identity,
 * and hasGps looks for GPS keys in exiftool's output. The fixture clears the cleaning key paths
 * and colour-profile option before each test. Further cases cover a clean whose only work is an
 * origin attribute, an immutable hard-linked file that must stay whole, a PDF cleaned in place,
 * and hard-linked output that must match a plain clean byte for byte.
 */
#include "handlers/MetaFileFactory.h"
#include "model/MetaFile.h"

#include "ImageOracle.h"
#include "TestSupport.h"
#include "WriterSettingsTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// Which file a clean replaces, and what of the file's identity survives it.

using namespace testsupport;

namespace {

// Flags of 0 create or replace the attribute; true only when setxattr returns 0.
bool setAttribute(const QString& path, const char* name, const QByteArray& value)
{
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(), size_t(value.size()), 0) == 0;
}

bool hasAttribute(const QString& path, const char* name)
{
    // A null buffer of size 0 asks only for the value's length, so any non-negative result means
    // the attribute exists, even with an empty value.
    return ::getxattr(QFile::encodeName(path).constData(), name, nullptr, 0) >= 0;
}

// stat follows symbolic links, and its result is ignored, so a path that cannot be read yields the
// zero-initialised struct.
struct stat statOf(const QString& path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

bool hasGps(const QString& path)
{
    const ExifFields fields = exiftoolFields(path);
    // True when any key exiftool reports is one that isGpsField accepts.
    return std::any_of(fields.keyBegin(), fields.keyEnd(), [](const QString& key) { return isGpsField(key); });
}

class ReplacementTarget : public WriterSettingsTest
{
protected:
    // The base setup runs first. These two settings are then reset, so every test here starts from
    // the same cleaning options.
    void SetUp() override
    {
        WriterSettingsTest::SetUp();
        Settings::shared().cleaningKeyPaths.clear();
        Settings::shared().clearColorProfiles = false;
    }
};

TEST_F(ReplacementTarget, LinksAreFollowedAndTheFileKeepsItsIdentity)
{
    enum class Link
    {
        None,
        Symbolic,
        Hard
    };
    struct Row
    {
        const char* label;
        Link link;
    };
    // Only root may chown the file; as any other user, the uid and gid checks compare the test
    // user's own ids.
    const bool root = ::geteuid() == 0;
    for (const Row row :
         {Row{"plain file", Link::None}, Row{"symbolic link", Link::Symbolic}, Row{"hard link", Link::Hard}}) {
        SCOPED_TRACE(row.label);
        // Each row gets its own folder, its label with dashes for spaces, such as "hard-link".
        const QString folder = m_dir.filePath(
            QString::fromLatin1(row.label).replace(QLatin1Char(' '), QLatin1Char('-')));
        QDir().mkpath(folder + QStringLiteral("/real"));
        QDir().mkpath(folder + QStringLiteral("/link"));
        const QString real = copyData(QStringLiteral("images/DSCN0010.jpg"), folder + QStringLiteral("/real"),
                                      QStringLiteral("photo.jpg"));
        ASSERT_TRUE(hasGps(real));
        // Owner read/write plus group read is mode 0640. A mode other than the default makes the
        // later st_mode check meaningful.
        QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        if (root) {
            // Ids 1234 and 2345 differ from the process's own, so keeping them shows the owner was
            // carried over.
            ASSERT_EQ(::chown(QFile::encodeName(real).constData(), 1234, 2345), 0);
        }
        if (!setAttribute(real, "user.xdg.origin.url", "https://example.org/ORIGINMARK.jpg")) {
            GTEST_SKIP() << "the file system here keeps no user attributes";
        }
        ASSERT_TRUE(setAttribute(real, "user.xdg.referrer.url", "https://example.org/gallery"));
        ASSERT_TRUE(setAttribute(real, "user.keep.me", "kept"));
        // Taken after all setup, so the comparisons below see the file's final mode, owner and
        // inode.
        const struct stat before = statOf(real);

        // The path handed to the factory: the real file, or for the link rows the second name.
        QString named = real;
        const QString other = folder + QStringLiteral("/link/photo.jpg");
        if (row.link == Link::Symbolic) {
            ASSERT_TRUE(QFile::link(real, other));
            named = other;
        } else if (row.link == Link::Hard) {
            ASSERT_EQ(::link(QFile::encodeName(real).constData(), QFile::encodeName(other).constData()), 0);
            named = other;
        }

        auto file = MetaFileFactory::create(named);
        ASSERT_TRUE(file->clearProperties(clearEverything(), std::nullopt, QDateTime::currentDateTime()));
        const QStringList cleared = file->lastClearedKeys();
        EXPECT_TRUE(cleared.contains(QStringLiteral("Origin URL"))) << cleared.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(cleared.contains(QStringLiteral("Referrer URL")));

        // Every name shows the cleaned content; the link is still a link.
        EXPECT_FALSE(hasGps(real));
        EXPECT_EQ(readAll(named), readAll(real));
        if (row.link == Link::Symbolic) {
            EXPECT_TRUE(QFileInfo(other).isSymLink());
            EXPECT_EQ(QFileInfo(other).symLinkTarget(), real);
        }
        const struct stat after = statOf(real);
        if (row.link == Link::Hard) {
            // Same inode and two names: the cleaned content went into the existing file, so the
            // second name still shares it.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_nlink, 2u);
        }
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        // Only the origin and referrer attributes go; the unrelated user attribute stays.
        EXPECT_FALSE(hasAttribute(real, "user.xdg.origin.url"));
        EXPECT_FALSE(hasAttribute(real, "user.xdg.referrer.url"));
        EXPECT_TRUE(hasAttribute(real, "user.keep.me"));
        // Nothing left beside the files.
        EXPECT_EQ(QDir(folder + QStringLiteral("/real")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("photo.jpg")});
    }
}

// The first clear-all removes both GPS and the attribute. The attribute is then set again, so the
// file carries it and nothing else worth cleaning.
TEST_F(ReplacementTarget, AnOriginAttributeAloneIsWorthACleanOnlyOnClearAll)
{
    const QString path = copyData(QStringLiteral("images/DSCN0010.jpg"), m_dir.path(), QStringLiteral("gps.jpg"));
    if (!setAttribute(path, "user.xdg.origin.url", "https://example.org/a.jpg")) {
        GTEST_SKIP() << "the file system here keeps no user attributes";
    }
    // A GPS-only clean of a file without GPS changes nothing, attribute included.
    auto first = MetaFileFactory::create(path);
    ASSERT_TRUE(first->clearProperties(clearEverything(), std::nullopt, QDateTime::currentDateTime()));
    ASSERT_TRUE(setAttribute(path, "user.xdg.origin.url", "https://example.org/a.jpg"));
    // Taken after the first clean; setting an attribute leaves the content alone, so these are the
    // bytes the later pixel check compares against.
    const QByteArray cleaned = readAll(path);
    CleaningInfo gps;
    gps.clearGPSInfo = true;
    auto second = MetaFileFactory::create(path);
    EXPECT_FALSE(second->clearProperties(gps, std::nullopt, QDateTime::currentDateTime()));
    EXPECT_TRUE(hasAttribute(path, "user.xdg.origin.url"));
    // Clear-all of the same file: the attribute is all there is, and it goes.
    auto third = MetaFileFactory::create(path);
    EXPECT_TRUE(third->clearProperties(clearEverything(), std::nullopt, QDateTime::currentDateTime()));
    EXPECT_TRUE(third->lastClearedKeys().contains(QStringLiteral("Origin URL")));
    EXPECT_FALSE(hasAttribute(path, "user.xdg.origin.url"));
    // Only the pixels are compared, not the raw bytes.
    EXPECT_TRUE(samePixels(cleaned, readAll(path)));
}

// The clean is started through the second name while the first is immutable. It must report
// failure, leave both names with the original bytes, and leave no extra file in the folder.
TEST_F(ReplacementTarget, HardLinkedFileThatCannotBeOverwrittenStaysWhole)
{
    const QString real = copyData(QStringLiteral("images/DSCN0010.jpg"), m_dir.path(), QStringLiteral("a.jpg"));
    const QString other = m_dir.filePath(QStringLiteral("b.jpg"));
    ASSERT_EQ(::link(QFile::encodeName(real).constData(), QFile::encodeName(other).constData()), 0);
    const QByteArray before = readAll(real);
    // An immutable file refuses writes even to root; its folder stays writable.
    if (::geteuid() != 0 || run(QStringLiteral("chattr"), {QStringLiteral("+i"), real}).exitCode != 0)
        GTEST_SKIP() << "chattr +i does not work here";
    // The destructor removes the immutable flag on every exit from the test, including a failed
    // assertion, so the temporary folder can delete the file afterwards.
    struct Unlock
    {
        QString path;
        ~Unlock() { run(QStringLiteral("chattr"), {QStringLiteral("-i"), path}); }
    } unlock{real};
    auto file = MetaFileFactory::create(other);
    EXPECT_FALSE(file->clearProperties(clearEverything(), std::nullopt, QDateTime::currentDateTime()));
    EXPECT_TRUE(file->lastCleanFailed());
    EXPECT_EQ(readAll(real), before);
    EXPECT_EQ(readAll(other), before);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
}

TEST_F(ReplacementTarget, PdfThroughAHardLinkIsCleanedInPlace)
{
    const QString real = copyData(QStringLiteral("documents/minimal-document.pdf"), m_dir.path(),
                                  QStringLiteral("a.pdf"));
    const QString other = m_dir.filePath(QStringLiteral("b.pdf"));
    ASSERT_EQ(::link(QFile::encodeName(real).constData(), QFile::encodeName(other).constData()), 0);
    // Attribute support is optional here; the attribute checks run only when it could be set.
    const bool attributes = setAttribute(real, "user.xdg.origin.url", "https://example.org/a.pdf");
    const ino_t inode = statOf(real).st_ino;
    auto file = MetaFileFactory::create(other);
    // Both names keep the original inode after a clear-all, and the PDF:Creator field is gone.
    ASSERT_TRUE(file->clearProperties(clearEverything(), std::nullopt, QDateTime::currentDateTime()));
    EXPECT_EQ(statOf(real).st_ino, inode);
    EXPECT_EQ(statOf(other).st_ino, inode);
    EXPECT_FALSE(exiftoolFields(real).contains(QStringLiteral("PDF:Creator")));
    if (attributes) {
        EXPECT_FALSE(hasAttribute(real, "user.xdg.origin.url"));
        EXPECT_TRUE(file->lastClearedKeys().contains(QStringLiteral("Origin URL")));
    }
}

// Through a hard link the file is overwritten in place: the result must be
// the very bytes a plain clean gives, so a longer original leaves no tail.
TEST_F(ReplacementTarget, HardLinkedFileComesOutAsAPlainFileDoes)
{
    // The JPEG gets 8192 bytes of 'T' appended to both copies, so the original is longer than any
    // clean result; the PDF gets no tail.
    struct Row
    {
        const char* data;
        QByteArray tail;
    };
    // Bytes after a JPEG's end are dropped by the clean: the original is longer.
    for (const Row& row : {Row{"images/Canon_40D.jpg", QByteArray(8192, 'T')},
                           Row{"documents/output_with_metadata_pymupdf.pdf", QByteArray()}}) {
        SCOPED_TRACE(row.data);
        const QString name = QFileInfo(QString::fromLatin1(row.data)).fileName();
        const QString plainFolder = m_dir.filePath(QStringLiteral("plain-") + name);
        const QString linkedFolder = m_dir.filePath(QStringLiteral("linked-") + name);
        QDir().mkpath(plainFolder);
        QDir().mkpath(linkedFolder);
        const QString plain = copyData(QString::fromLatin1(row.data), plainFolder);
        const QString linked = copyData(QString::fromLatin1(row.data), linkedFolder);
        for (const QString& path : {plain, linked}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(row.tail);
        }
        const QString other = linkedFolder + QStringLiteral("/other-name");
        ASSERT_EQ(::link(QFile::encodeName(linked).constData(), QFile::encodeName(other).constData()), 0);
        // Includes the appended tail, so for the JPEG it is the data file's size plus 8192.
        const qint64 originalSize = QFileInfo(linked).size();

        // The plain and the hard-linked copy are cleaned the same way, with the same null date.
        ASSERT_TRUE(MetaFileFactory::create(plain)->clearProperties(clearEverything(), std::nullopt, QDateTime()));
        ASSERT_TRUE(MetaFileFactory::create(linked)->clearProperties(clearEverything(), std::nullopt, QDateTime()));

        QByteArray expected = readAll(plain);
        QByteArray actual = readAll(other);
        // If the clean did not shrink the file, leftover bytes from the longer original could not
        // show up, and the case would prove nothing.
        ASSERT_LT(expected.size(), originalSize) << "the case must shrink the file to show truncation";
        // Both names of the linked file must read the same bytes.
        EXPECT_EQ(readAll(linked), actual);
        if (name.endsWith(QStringLiteral(".pdf"))) {
            // The writer gives every document a new second identifier.
            const QRegularExpression id(QStringLiteral(R"(/ID\s*\[\s*<[0-9A-Fa-f]*>\s*<[0-9A-Fa-f]*>\s*\])"));
            // A Latin-1 round trip maps each byte to one character and back, so binary content
            // survives the replacement. Both sides lose their /ID pair the same way.
            expected = QString::fromLatin1(expected).replace(id, QStringLiteral("/ID")).toLatin1();
            actual = QString::fromLatin1(actual).replace(id, QStringLiteral("/ID")).toLatin1();
            // qpdf --check must accept the document written through the second name.
            const auto check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), other});
            EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
        }
        // Checking sizes first gives a short numeric message on failure, and EXPECT_TRUE on the
        // comparison avoids printing the binary contents.
        EXPECT_EQ(actual.size(), expected.size());
        EXPECT_TRUE(actual == expected);
    }
}

} // namespace
