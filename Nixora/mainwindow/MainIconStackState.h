/*
 * Names the three states in which the stacked icon is tinted.
 */
#pragma once

enum class MainIconStackState
{
    Draging,
    Inactive,
    Success,
};
