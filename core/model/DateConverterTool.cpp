/*
 * Holds the process-wide date patterns. Each Formatter pairs a pattern with the system locale and
 * writes or reads dates through a copy of that locale. DateConverterTool builds three of them
 * once, and falls back to a fixed reference date when text does not parse.
 */
#include "model/DateConverterTool.h"

DateConverterTool::Formatter::Formatter(QString format, QLocale locale)
    : m_format(std::move(format))
    , m_locale(std::move(locale))
{
}

QString DateConverterTool::Formatter::string(const QDateTime& date) const
{
    // Copies keep the shared instance untouched when several threads format at once.
    const QLocale locale = m_locale;
    // Converting first means a UTC input is written as the wall-clock time of the local zone.
    return locale.toString(date.toLocalTime(), m_format);
}

std::optional<QDateTime> DateConverterTool::Formatter::date(const QString& text) const
{
    const QLocale locale = m_locale;
    const QDateTime parsed = locale.toDateTime(text, m_format);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

DateConverterTool::DateConverterTool()
    : m_dateFmt(QStringLiteral("yyyy-MM-dd HH-mm-ss"), QLocale::system())
    , m_dateFmtForFileName(QStringLiteral("yyyy-MM-dd HH-mm-ss"), QLocale::system())
    , m_dateFmtForFileName2(QStringLiteral("yyyyMMddHHmmss"), QLocale::system())
{
}

const DateConverterTool& DateConverterTool::shared()
{
    // Function-local statics are initialised once, even when threads race.
    static const DateConverterTool instance;
    return instance;
}

QDateTime DateConverterTool::referenceDate()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

QDateTime DateConverterTool::date(const QString& text) const
{
    // Empty or malformed text yields referenceDate() rather than none.
    return m_dateFmt.date(text).value_or(referenceDate());
}

QString DateConverterTool::datedFileName(const QString& fileName, const QDateTime& date) const
{
    // Only the last dot splits, so "archive.tar.gz" becomes "archive.tar-<stamp>.gz" and
    // ".profile" becomes "-<stamp>.profile".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
    return base + QLatin1Char('-') + m_dateFmtForFileName2.string(date) + QLatin1Char('.') + extension;
}
