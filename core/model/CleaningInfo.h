#pragma once

#include <QStringList>

// The cleaning options of one run. Immutable once made.
struct CleaningInfo
{
    QStringList cleaningKeyPaths;
    bool clearGPSInfo = false;
    bool clearXMPInfo = false;
    bool clearCustomProperties = false;
    bool clearAllProperties = false;
};
