/*
 * Six kinds of property node value, pinned to numbers 0 to 5.
 */
#pragma once

enum class MetaPropertyType
{
    String = 0,
    Default = 1,
    Array = 2,
    Dict = 3,
    Null = 4,
    Unknown = 5,
};
