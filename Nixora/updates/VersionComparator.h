#pragma once

#include <QString>

// Compares version texts the way people read them: runs of digits as
// numbers (1.10 > 1.9), other characters one by one, and a text that
// extends the other after an equal start is the greater (1.2.0 > 1.2).
class VersionComparator
{
public:
    // Negative, zero or positive as `a` is older than, equal to or newer than `b`.
    static int compare(const QString& a, const QString& b);
    static bool isNewer(const QString& candidate, const QString& running) { return compare(candidate, running) > 0; }
};
