#pragma once

#include <QStringList>

// File-name extensions (lower case, no dot) of the image types this build
// reads and of those the image writer can write back, worked out once from
// what libvips was built with (without libvips: what Exiv2 and our own
// walkers read), plus the box files our own rewriters clean
// (JPEG XL containers, MP4, MOV, M4V, 3GP, M4A). Thread-safe.
class ImageTypes
{
public:
    static const QStringList& readableExtensions();
    static const QStringList& writableExtensions();
};
