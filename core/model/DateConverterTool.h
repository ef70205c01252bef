#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The shared date formats. One process-wide instance, made on first use;
// every member is const after construction, so all threads may use it.
class DateConverterTool
{
public:
    // A date pattern bound to the locale of its creation; dates are written
    // and read in the local time zone.
    class Formatter
    {
    public:
        Formatter(QString format, QLocale locale);

        const QString& format() const { return m_format; }
        // The date in local time, written with the pattern.
        QString string(const QDateTime& date) const;
        // The text read as local time; none when it does not follow the pattern.
        std::optional<QDateTime> date(const QString& text) const;

    private:
        QString m_format;
        QLocale m_locale;
    };

    static const DateConverterTool& shared();

    const Formatter& dateFmt() const { return m_dateFmt; }
    const Formatter& dateFmtForFileName() const { return m_dateFmtForFileName; }
    const Formatter& dateFmtForFileName2() const { return m_dateFmtForFileName2; }

    // The text read with dateFmt, or 2001-01-01 00:00:00 UTC when it does not parse.
    QDateTime date(const QString& text) const;
    // "photo.jpg" -> "photo-<yyyyMMddHHmmss>.jpg"; a name without a dot ends in ".".
    QString datedFileName(const QString& fileName, const QDateTime& date) const;

    static QDateTime referenceDate();

private:
    DateConverterTool();

    Formatter m_dateFmt;
    Formatter m_dateFmtForFileName;
    Formatter m_dateFmtForFileName2;
};
