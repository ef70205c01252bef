#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Everything one run needs to clean a file, taken once when the run starts, so
// that nothing reads the shared settings while files are being cleaned.
// Immutable once made.
struct CleaningInfo
{
    CleaningInfo() = default;
    CleaningInfo(QStringList keyPaths, bool gps, bool xmp, bool custom, bool all)
        : cleaningKeyPaths(std::move(keyPaths))
        , clearGPSInfo(gps)
        , clearXMPInfo(xmp)
        , clearCustomProperties(custom)
        , clearAllProperties(all)
    {
    }

    QStringList cleaningKeyPaths;
    bool clearGPSInfo = false;
    bool clearXMPInfo = false;
    bool clearCustomProperties = false;
    bool clearAllProperties = false;
    // Re-encode images that carry a colour profile instead of copying them.
    bool clearColorProfiles = false;
    // The private per-user temporary folder; none: the system's.
    std::optional<QString> temporaryDirectory;
};
