/*
 * Orders version texts in three stages. split drops build metadata after '+' and cuts at the first
 * '-' into a release and a pre-release. compareRelease walks both releases character by character,
 * reading digit runs as numbers. comparePreRelease compares dot-separated fields. compare runs
 * these in that order, so the pre-release part decides only when the releases are equal. digitRun
 * and compareNumbers serve both comparing stages.
 */
#include "updates/VersionComparator.h"

#include <QStringList>

namespace {

// The digit run starting at `i`, leading zeros skipped; `i` ends after it.
QStringView digitRun(QStringView text, qsizetype& i)
{
    // A zero is skipped only while another digit follows, so a run of zeros keeps one: "007" gives
    // "7", and "000" gives "0".
    while (i < text.size() && text.at(i) == QLatin1Char('0') && i + 1 < text.size() && text.at(i + 1).isDigit())
        ++i;
    const qsizetype start = i;
    while (i < text.size() && text.at(i).isDigit())
        ++i;
    return text.mid(start, i - start);
}

int compareNumbers(QStringView x, QStringView y)
{
    // Compared as texts without leading zeros, so no run overflows.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    // With leading zeros gone and lengths equal, text order is numeric order: "19" < "21".
    const int order = x.compare(y);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int compareRelease(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // Both sides start a digit run; digitRun moves i and j past it, so the loop continues
        // without the increments below. For "1.10" against "1.9": "1" equals "1", the dots match,
        // then "10" is longer than "9", giving 1.
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            if (const int order = compareNumbers(digitRun(a, i), digitRun(b, j)); order != 0)
                return order;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j) ? -1 : 1;
        ++i;
        ++j;
    }
    // One side ran out with everything equal so far, so the longer text is newer: 1.2.0 over 1.2.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool isNumeric(QStringView field)
{
    if (field.isEmpty())
        return false;
    for (const QChar c : field) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

int comparePreRelease(QStringView a, QStringView b)
{
    // An empty pre-release ("1.0-") splits into one empty field, which isNumeric counts as
    // textual.
    const QList<QStringView> x = a.split(QLatin1Char('.'));
    const QList<QStringView> y = b.split(QLatin1Char('.'));
    for (qsizetype k = 0; k < x.size() && k < y.size(); ++k) {
        const bool xNumber = isNumeric(x.at(k));
        const bool yNumber = isNumeric(y.at(k));
        int order = 0;
        if (xNumber && yNumber) {
            qsizetype i = 0;
            qsizetype j = 0;
            order = compareNumbers(digitRun(x.at(k), i), digitRun(y.at(k), j));
        } else if (xNumber != yNumber) {
            // A numeric field comes before a textual one: "1" before "alpha".
            order = xNumber ? -1 : 1;
        } else {
            const int text = x.at(k).compare(y.at(k));
            order = text < 0 ? -1 : (text > 0 ? 1 : 0);
        }
        if (order != 0)
            return order;
    }
    // All shared fields are equal, so the shorter list is older: "alpha" before "alpha.1".
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return 0;
}

struct Parts
{
    QStringView release;
    QStringView preRelease;
    bool hasPreRelease = false;
};

Parts split(const QString& version)
{
    QStringView text(version);
    // Metadata after the first '+' is cut before '-' is looked for, so a dash inside it never
    // starts a pre-release.
    if (const qsizetype plus = text.indexOf(QLatin1Char('+')); plus >= 0)
        text = text.left(plus);
    Parts parts;
    // Only the first '-' splits: "1.0-rc-2" gives release "1.0" and pre-release "rc-2".
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    parts.release = dash >= 0 ? text.left(dash) : text;
    if (dash >= 0) {
        parts.preRelease = text.mid(dash + 1);
        parts.hasPreRelease = true;
    }
    return parts;
}

} // namespace

int VersionComparator::compare(const QString& a, const QString& b)
{
    const Parts x = split(a);
    const Parts y = split(b);
    if (const int order = compareRelease(x.release, y.release); order != 0)
        return order;
    // A version with a pre-release is older than the same release without one.
    if (x.hasPreRelease != y.hasPreRelease)
        return x.hasPreRelease ? -1 : 1;
    return x.hasPreRelease ? comparePreRelease(x.preRelease, y.preRelease) : 0;
}
