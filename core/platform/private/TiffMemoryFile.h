#pragma once

#include <QByteArray>

#include <tiffio.h>

// Private to core/platform: libtiff over bytes in memory, read from `data`
// or written into it. The one in-memory TIFF adapter of the core.
struct TiffMemoryFile
{
    QByteArray data;
    qint64 position = 0;

    // TIFFClientOpen over this object, which must outlive the handle.
    TIFF* open(const char* mode);
};
