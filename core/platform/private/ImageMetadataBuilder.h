#pragma once

// Private to core/platform.

#include "platform/ImageMetadata.h"

#include <memory>

// Turns the native data of one image (Exif, IPTC, XMP, comment, pseudo
// entries) into a container of XMP-named tags, each bound to the native keys
// it stands for. EXIF and IPTC are converted key by key into their XMP names
// (with partners such as a GPS value and its Ref folded into one tag; a few
// values through Exiv2's own conversion); tags without an XMP counterpart keep
// a group prefix of their own.
class ImageMetadataBuilder
{
public:
    struct Options
    {
        // A TIFF's IFD1 is its next page, not a thumbnail: leave it out.
        bool ifd1IsPage = false;
    };

    // Takes over `native` and answers the container built on it.
    static ImageMetadataRef build(ImageMetadata::Native&& native, const Options& options);
};
