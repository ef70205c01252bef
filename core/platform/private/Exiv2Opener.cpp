/*
 * Turns bytes held in memory into an Exiv2 image, or none. Empty input, data Exiv2 cannot open, a
 * type Exiv2 reports as video, and any exception thrown while opening all answer null. The
 * platform libraries are initialised first.
 */
#include "platform/private/Exiv2Opener.h"
#include "platform/private/PlatformLibraries.h"

std::unique_ptr<Exiv2::Image> Exiv2Opener::open(const QByteArray& bytes)
{
    initialisePlatformLibraries();
    if (bytes.isEmpty())
        return nullptr;
    try {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                               static_cast<long>(bytes.size()));
        // Opening only sniffs the type; the video readers have not run yet.
        if (!image.get() || image->mimeType().rfind("video/", 0) == 0)
            return nullptr;
        return std::unique_ptr<Exiv2::Image>(image.release());
    } catch (const std::exception&) {
        return nullptr;
    }
}
