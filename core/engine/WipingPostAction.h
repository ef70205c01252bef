/*
 * Three choices for after wiping, each pinned to an integer.
 */
#pragma once

enum class WipingPostAction
{
    ShowAcitivityLog = 0,
    QuitApp = 1,
    DoNothing = 2,
};
