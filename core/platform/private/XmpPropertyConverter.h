#pragma once

// Private to core/platform.

#include "platform/ImageMetadataTag.h"
#include "platform/private/ImageMetadataTagList.h"

#include <exiv2/exiv2.hpp>

// Native XMP as container tags: one tag per top-level property, with its
// array items and structure fields below it.
class XmpPropertyConverter
{
public:
    // Adds the tags as native XMP: they give the value of a path they share
    // with converted EXIF or IPTC data.
    static void convert(const Exiv2::XmpData& xmp, ImageMetadataTagList& out);
    // Places one XMP datum (a top-level value, or an item or field below one)
    // into the tag of its top-level property.
    static void place(ImageMetadataTag& top, const Exiv2::Xmpdatum& datum);
};
