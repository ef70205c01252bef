#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One row of an activity log: a file the run dealt with (visible) or an
// information line (invisible). A plain record.
class LogInfoRow
{
public:
    LogInfoRow() = default;
    LogInfoRow(const QDateTime& date, bool visible, const QString& filename, const QString& filetype,
               const QString& log, const std::optional<QString>& outputFilename, qint64 b, qint64 a, int version);
    // Parses one row line of a log file written in `version`'s layout.
    LogInfoRow(const QString& line, int version);

    QDateTime date;
    bool visible = false;
    QString filename;
    QString filetype;
    QString log;
    // MIME type name derived from the file name's extension; the generic
    // "application/octet-stream" when the extension names none.
    QString uttype;
    std::optional<QString> outputFilename;
    qint64 b = 0;
    qint64 a = 0;
    int version = 2;

    // The row's line in a log file, without its line feed.
    QString lineText() const;

    // Rows are the same entry when date, file name and log text agree.
    friend bool operator==(const LogInfoRow& x, const LogInfoRow& y)
    {
        return x.date == y.date && x.filename == y.filename && x.log == y.log;
    }

    static QString uttypeForFileName(const QString& fileName);
};
