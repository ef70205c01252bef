/*
 * Recognises office documents by the ending of their file name and produces PNG thumbnails through
 * the platform thumbnailer. The two suffix lists are built once, on first use, as function-local
 * statics, and isOfficeDocument checks the lowered file name against both.
 */
#include "model/MetaFileUtils.h"

#include "platform/Thumbnailer.h"

#include <QFileInfo>

const QStringList& MetaFileUtils::officeSuffixes()
{
    static const QStringList suffixes = {
        QStringLiteral(".doc"),   QStringLiteral(".docx"), QStringLiteral(".dot"), QStringLiteral(".dotx"),
        QStringLiteral(".accdb"), QStringLiteral(".csv"),  QStringLiteral(".odp"), QStringLiteral(".ods"),
        QStringLiteral(".odt"),   QStringLiteral(".one"),  QStringLiteral(".pps"), QStringLiteral(".ppsx"),
        QStringLiteral(".ppt"),   QStringLiteral(".pptx"), QStringLiteral(".pub"), QStringLiteral(".rtf"),
        QStringLiteral(".txt"),   QStringLiteral(".vsdx"), QStringLiteral(".xls"), QStringLiteral(".xlsx"),
        QStringLiteral(".xlt"),   QStringLiteral(".xltx"), QStringLiteral(".xps"),
    };
    return suffixes;
}

const QStringList& MetaFileUtils::moreOfficeSuffixes()
{
    static const QStringList suffixes = {
        QStringLiteral(".docm"), QStringLiteral(".xlsm"), QStringLiteral(".pptm"),
        QStringLiteral(".potx"), QStringLiteral(".odg"),  QStringLiteral(".ott"),
        QStringLiteral(".ots"),  QStringLiteral(".otp"),  QStringLiteral(".otg"),
    };
    return suffixes;
}

bool MetaFileUtils::isOfficeDocument(const QString& path)
{
    const QString lower = QFileInfo(path).fileName().toLower();
    // Only the file name part is tested, and it is lowered first, so "/a/Report.DOCX" matches
    // ".docx" while "/x.doc/file" matches nothing.
    for (const QStringList* list : {&officeSuffixes(), &moreOfficeSuffixes()}) {
        for (const QString& suffix : *list) {
            if (lower.endsWith(suffix))
                return true;
        }
    }
    return false;
}

std::optional<QByteArray> MetaFileUtils::makeThumbnail(const QString& path)
{
    // Whatever the thumbnailer answers, none included, is returned as is; the time limit handed to
    // it is three seconds.
    return Thumbnailer::pngThumbnail(path, std::chrono::seconds(3));
}
