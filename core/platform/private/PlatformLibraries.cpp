#include "platform/private/PlatformLibraries.h"

#include <exiv2/exiv2.hpp>
#include <lcms2.h>
#include <tiffio.h>

#include <mutex>

void initialisePlatformLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Without BMFF support HEIF files read as QuickTime and lose their metadata.
        Exiv2::enableBMFF(true);
        // The XMP toolkit under Exiv2 is not reentrant: parse under one lock.
        static std::recursive_mutex xmpMutex;
        Exiv2::XmpParser::initialize(
            [](void* data, bool lock) {
                auto* mutex = static_cast<std::recursive_mutex*>(data);
                if (lock)
                    mutex->lock();
                else
                    mutex->unlock();
            },
            &xmpMutex);
        // Library warnings about odd files are not ours to print.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        cmsSetLogErrorHandler(nullptr);
    });
}
