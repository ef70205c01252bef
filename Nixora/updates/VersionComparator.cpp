#include "updates/VersionComparator.h"

namespace {

// The digit run starting at `i`, leading zeros skipped; `i` ends after it.
QStringView digitRun(const QString& text, qsizetype& i)
{
    while (i < text.size() && text.at(i) == QLatin1Char('0') && i + 1 < text.size() && text.at(i + 1).isDigit())
        ++i;
    const qsizetype start = i;
    while (i < text.size() && text.at(i).isDigit())
        ++i;
    return QStringView(text).mid(start, i - start);
}

} // namespace

int VersionComparator::compare(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            // Compared as texts without leading zeros, so no run overflows.
            const QStringView x = digitRun(a, i);
            const QStringView y = digitRun(b, j);
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (const int order = x.compare(y); order != 0)
                return order < 0 ? -1 : 1;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}
