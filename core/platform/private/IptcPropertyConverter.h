#pragma once

// Private to core/platform.

#include "platform/private/ImageMetadataTagList.h"

#include <exiv2/exiv2.hpp>

// IPTC datasets as container tags: those of the IPTC Core under their XMP
// names, the others under the IIM group "IPTC"; repeats of a dataset become
// items of one tag.
class IptcPropertyConverter
{
public:
    static void convert(const Exiv2::IptcData& iptc, ImageMetadataTagList& out);
};
