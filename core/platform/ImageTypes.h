#pragma once

#include <QStringList>

// File-name extensions (lower case, no dot) of the image types this build
// reads and of those the image writer can write back, worked out once from
// what libvips was built with. Thread-safe.
class ImageTypes
{
public:
    static const QStringList& readableExtensions();
    static const QStringList& writableExtensions();
};
