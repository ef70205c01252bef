/*
 * Checks that every place outside the core that advertises openable files lists exactly the types
 * CleanableTypes accepts, and that `accepts` and `extensions()` follow the image writer's
 * abilities. The desktop entries are compared by MIME type. The Nemo, Thunar and Nautilus files
 * are compared by extension, each in its own spelling. Each list is read from the source tree and
 * turned into a set, so order and repeats never matter.
 */
#include "handlers/CleanableTypes.h"

#include "TestSupport.h"
#include "platform/ImageTypes.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

using namespace testsupport;

namespace {

// Reads the file from the source tree at the path fixed by NIXORA_SOURCE_DIR, not from a built or
// installed copy.
QString desktopFile(const char* name)
{
    return QString::fromUtf8(
        readAll(QStringLiteral(NIXORA_SOURCE_DIR "/Nixora/resources/desktop/") + QString::fromUtf8(name)));
}

// A set as sorted text, for readable failures.
std::string text(const QSet<QString>& items)
{
    // QSet has no order, so sorting makes two equal sets print the same text and lets EXPECT_EQ
    // compare them.
    QStringList list(items.cbegin(), items.cend());
    list.sort();
    return list.join(QLatin1Char(' ')).toStdString();
}

// The items of the first match of `pattern`'s group 1, split at `separator`.
QSet<QString> listIn(const QString& text, const QString& pattern, const QString& separator)
{
    // MultilineOption lets ^ and $ match at each line, so "MimeType=" is found anywhere in the
    // file; a missing line gives an empty set and a clearly failing comparison.
    const QRegularExpressionMatch match = QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text);
    if (!match.hasMatch())
        return {};
    QSet<QString> items;
    // A trailing separator leaves an empty last piece, for example "image/jpeg;image/png;" splits
    // into three pieces but yields two items.
    for (const QString& item : match.captured(1).split(separator)) {
        if (!item.trimmed().isEmpty())
            items.insert(item.trimmed());
    }
    return items;
}

QSet<QString> mimeTypes()
{
    QSet<QString> result;
    // Duplicate MIME types across entries collapse into one.
    for (const CleanableTypes::Type& type : CleanableTypes::all())
        result.insert(type.mimeType);
    return result;
}

// The prefix and case option match each file's spelling: "jpg" with prefix "*." and upperToo gives
// "*.jpg" and "*.JPG".
QSet<QString> allExtensions(const QString& prefix = QString(), bool upperToo = false)
{
    QSet<QString> result;
    for (const CleanableTypes::Type& type : CleanableTypes::all()) {
        for (const QString& extension : type.extensions) {
            result.insert(prefix + extension);
            // Thunar patterns are case-sensitive, so both spellings are expected there.
            if (upperToo)
                result.insert(prefix + extension.toUpper());
        }
    }
    return result;
}

} // namespace

// The desktop entry and the file-manager actions offer exactly the types the core takes in.
TEST(CleanableTypes, DesktopFilesOfferTheSameTypes)
{
    const QString semicolon = QStringLiteral(";");
    for (const char* name : {"app.nixora.Nixora.desktop", "nixora-clean-metadata.desktop"})
        EXPECT_EQ(text(listIn(desktopFile(name), QStringLiteral("^MimeType=(.*)$"), semicolon)), text(mimeTypes()))
            << name;
    EXPECT_EQ(text(listIn(desktopFile("nixora.nemo_action"), QStringLiteral("^Extensions=(.*)$"), semicolon)),
              text(allExtensions()));
    EXPECT_EQ(text(listIn(desktopFile("thunar-uca.xml"), QStringLiteral("<patterns>(.*)</patterns>"), semicolon)),
              text(allExtensions(QStringLiteral("*."), true)));
    QSet<QString> nautilus;
    // Captures the tuple between the parentheses, which holds quoted suffixes; listIn trims each
    // item, then the quotes are dropped, so "\".jpg\"" becomes ".jpg".
    for (const QString& quoted :
         listIn(desktopFile("nixora-nautilus.py"), QStringLiteral("^SUFFIXES = \\(([^)]*)\\)"), QStringLiteral(",")))
        nautilus.insert(QString(quoted).remove(QLatin1Char('"')));
    EXPECT_EQ(text(nautilus), text(allExtensions(QStringLiteral("."))));
}

TEST(CleanableTypes, AcceptsImagesThisBuildWritesAndEveryDocumentType)
{
    struct Case
    {
        const char* name;
        bool accepted;
    };
    // Upper-case names are accepted, so matching ignores case; "pdf" alone is rejected although it
    // equals an extension, and "archive.tar.gz" is judged by its last suffix.
    for (const Case& c :
         {Case{"photo.jpg", true}, Case{"PHOTO.JPEG", true}, Case{"scan.tiff", true}, Case{"paper.pdf", true},
          Case{"Report.DOCX", true}, Case{"sheet.ods", true}, Case{"letter.rtf", true}, Case{"notes.txt", false},
          Case{"data.csv", false}, Case{"old.doc", false}, Case{"archive.tar.gz", false}, Case{"pdf", false},
          Case{"noextension", false}})
        EXPECT_EQ(CleanableTypes::accepts(QString::fromUtf8(c.name)), c.accepted) << c.name;

    // Every image the writer handles is taken in: a type added there needs its line in the list.
    for (const QString& extension : ImageTypes::writableExtensions())
        EXPECT_TRUE(CleanableTypes::extensions().contains(extension)) << extension.toStdString();
    // Images only as far as this build's writer goes; every listed extension is lower case.
    for (const CleanableTypes::Type& type : CleanableTypes::all()) {
        for (const QString& extension : type.extensions) {
            EXPECT_EQ(extension, extension.toLower());
            // Document extensions are always listed; an image extension is listed exactly when
            // this build's writer can write it.
            const bool expected = type.family == CleanableTypes::Family::Document
                || ImageTypes::writableExtensions().contains(extension);
            EXPECT_EQ(CleanableTypes::extensions().contains(extension), expected) << extension.toStdString();
        }
    }
}
