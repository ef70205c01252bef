/*
 * Converts one activity-log row between its fields and its text line. The line holds, separated by
 * ": ", the date, a "*" for invisible rows, the file names joined by "->", the type, the before
 * and after counts in version 2, then the log text. Each text field passes through LogField, and
 * the MIME type comes from the output name when there is one, else from the input name.
 */
#include "engine/LogInfoRow.h"

#include "engine/LogField.h"
#include "model/DateConverterTool.h"

#include <QMimeDatabase>
#include <QStringList>

namespace {

const QString fieldSeparator = QStringLiteral(": ");

QString pathExtension(const QString& path)
{
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // No dot, or a dot at index 0, gives no extension; for example, ".profile" has none and
    // "dir/a.tar.gz" gives "gz".
    return dot <= 0 ? QString() : last.mid(dot + 1);
}

} // namespace

LogInfoRow::LogInfoRow(const QDateTime& date_, bool visible_, const QString& filename_, const QString& filetype_,
                       const QString& log_, const std::optional<QString>& outputFilename_, qint64 b_, qint64 a_,
                       int version_)
    : date(date_)
    , visible(visible_)
    , filename(filename_)
    , filetype(filetype_)
    , log(log_)
    , uttype(uttypeForFileName(filename_))
    , outputFilename(outputFilename_)
    , b(b_)
    , a(a_)
    , version(version_)
{
}

LogInfoRow::LogInfoRow(const QString& line, int version_)
    : version(version_)
{
    // Fields written by LogField hold no ":"; in older files a file field
    // holding one is split apart, and only the log text, which comes last,
    // survives whole.
    const QStringList raw = line.split(QLatin1Char(':'));
    // Version 1 has date, visibility, file, type and log; version 2 adds the before and after
    // counts.
    const qsizetype needed = version_ == 1 ? 5 : 7;
    if (raw.size() < needed) {
        // A short line, such as an empty one, gives a row dated now, with empty fields and the
        // generic type.
        date = QDateTime::currentDateTime();
        uttype = uttypeForFileName(QString());
        return;
    }
    QStringList pieces;
    for (const QString& piece : raw)
        pieces << piece.trimmed();

    date = DateConverterTool::shared().date(pieces[0]);
    visible = pieces[1] != QLatin1String("*");
    const QString fileField = pieces[2];
    filetype = LogField::decoded(pieces[3]);
    if (version_ != 1) {
        b = pieces[4].toLongLong();
        a = pieces[5].toLongLong();
    }
    // Rejoined from the untrimmed pieces, so any ':' inside the log text survives; only its ends
    // are trimmed before decoding.
    log = LogField::decoded(raw.mid(needed - 1).join(QLatin1Char(':')).trimmed());

    const QStringList names = fileField.split(QStringLiteral("->"));
    // Exactly one "->" separates the input name from the output name; names written by LogField
    // hold no "->", so there the arrow appears only as the separator.
    if (names.size() == 2) {
        filename = LogField::decoded(names[0].trimmed());
        outputFilename = LogField::decoded(names[1].trimmed());
        uttype = uttypeForFileName(*outputFilename);
    } else {
        filename = LogField::decoded(fileField);
        uttype = uttypeForFileName(filename);
    }
}

QString LogInfoRow::lineText() const
{
    QString fileField = LogField::encoded(filename, LogField::Kind::Split);
    if (outputFilename)
        fileField += QStringLiteral("->") + LogField::encoded(*outputFilename, LogField::Kind::Split);
    QString line = DateConverterTool::shared().dateFmt().string(date) + fieldSeparator
        + (visible ? QString() : QStringLiteral("*")) + fieldSeparator + fileField + fieldSeparator
        + LogField::encoded(filetype, LogField::Kind::Split) + fieldSeparator;
    if (version != 1)
        line += QString::number(b) + fieldSeparator + QString::number(a) + fieldSeparator;
    return line + LogField::encoded(log, LogField::Kind::Last);
}

QString LogInfoRow::uttypeForFileName(const QString& fileName)
{
    // Built once. Matching uses a made-up name by extension only, so no file is read.
    static const QMimeDatabase db;
    const QString extension = pathExtension(fileName);
    if (!extension.isEmpty()) {
        const QMimeType mime = db.mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
        if (mime.isValid())
            return mime.name();
    }
    return QStringLiteral("application/octet-stream");
}
