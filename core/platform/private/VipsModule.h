#pragma once

#include "platform/private/VipsApi.h"

// Private to core/platform: loads the module that holds every use of libvips
// (lib/nixora/libnixora-vips.so beside the program's folder, found from
// /proc/self/exe only) the first time a file needs libvips, so that the
// programs start without libvips and the libraries under it. Thread-safe.
class VipsModule
{
public:
    // The module beside the program, loaded and libvips started on the first
    // call; null, after one diagnostic line, when it cannot be.
    static const VipsApi* api();

    // <folder of the executable>/../lib/nixora/libnixora-vips.so; empty when
    // the executable's path is unknown.
    static QString defaultPath();

    // Loads the module at `path` and starts libvips; null, with a diagnostic
    // line naming the path and the reason, when the file cannot be loaded,
    // lacks the entry point or comes from another build.
    static const VipsApi* load(const QString& path);
};
