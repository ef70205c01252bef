#pragma once

#include <QString>

// Deletes the activity logs a user asks to be rid of. GUI-free: the settings
// window only asks and shows the outcome.
class ActivityLogStore
{
public:
    // Removes every entry of `folder` (hidden ones too), one by one; a
    // subfolder goes with its contents. Links are removed, never followed,
    // so nothing outside the folder is touched. A failure to list removes
    // nothing; a failure to remove one entry is skipped. Answers the number
    // of entries removed.
    static int removeAll(const QString& folder);
};
