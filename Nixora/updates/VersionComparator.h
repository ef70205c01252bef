#pragma once

#include <QString>

// Compares version texts in SemVer order, lenient about the release part:
// its runs of digits compare as numbers (1.10 > 1.9), other characters one
// by one, and a release that extends the other after an equal start is the
// greater (1.2.0 > 1.2). A pre-release ("-rc1", "-beta.2") comes before its
// release (1.2.0-rc1 < 1.2.0), and pre-releases compare field by field as
// SemVer says (numeric fields as numbers and before textual ones, a longer
// list after its prefix). Build metadata ("+…") is ignored.
class VersionComparator
{
public:
    // Negative, zero or positive as `a` is older than, equal to or newer than `b`.
    static int compare(const QString& a, const QString& b);
    static bool isNewer(const QString& candidate, const QString& running) { return compare(candidate, running) > 0; }
};
