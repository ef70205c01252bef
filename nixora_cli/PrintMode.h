#pragma once

#include "model/MetaProperty.h"

#include <QString>

// nixora-cli -p: prints the metadata tree of each input; cleans nothing.
class PrintMode
{
public:
    // The path line, then the tree(s) of the file at `path` (already
    // normalised). False when the file could not be read, or the image
    // handler could not read it as an image. With `json`, one JsonReport
    // record instead of the lines.
    static bool printFile(const QString& path, bool json = false);
    // "No properties.", one tree, or "Image #i:" headers before each tree.
    static void printProperties(const MetaPropertyList& properties);
};
