/*
 * Software-update choices, stored by their numeric values.
 */
#pragma once

enum class SoftwareUpdateOption
{
    CheckAndNotify = 0,
    AutoDownloadAndInstall = 1,
    DontCheck = 2,
};
