/*
 * Three file kinds, each pinned to a fixed number from 0 to 2.
 */
#pragma once

enum class MetaFileType
{
    Image = 0,
    PDF = 1,
    Office = 2,
};
