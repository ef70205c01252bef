#pragma once

// Private to core/platform: the native data an ImageMetadata container stands
// for. Only files in core/platform may include this header (it pulls in Exiv2).

#include "platform/ImageMetadata.h"

#include <exiv2/exiv2.hpp>

#include <string>
#include <vector>

// A native key ending in ".*" names a whole Exif group ("Exif.Nikon3.*",
// "Exif.Thumbnail.*"); an Xmp key also covers the items and fields below it.
// Pseudo keys name data that Exiv2 has no key for. They appear in
// ImageMetadataTag::nativeKeys next to the Exif.*, Iptc.* and Xmp.* keys.
namespace nativekeys {
// The JPEG (or other) comment: Exiv2's Image::comment().
inline constexpr const char* comment = "Comment";
// A PNG text chunk (tEXt/zTXt/iTXt) that Exiv2 does not decode itself:
// "PNG.Text." followed by the chunk's keyword.
inline constexpr const char* pngTextPrefix = "PNG.Text.";
// An item of a movie (MP4, QuickTime): "QuickTime." followed by the item's id
// in Mp4BoxRewriter, a dot and its name.
inline constexpr QLatin1String moviePrefix("QuickTime.");
} // namespace nativekeys

// One piece of read-only data shown in the container but not held by the
// Exif / IPTC / XMP sets (for example a PNG text chunk). Exiv2 cannot write
// these; the writer compares the entries of the edited container with those
// of the file as read to know which ones must go.
struct ImageMetadataPseudoEntry
{
    std::string key; // pseudo key, e.g. "PNG.Text.Author"
    std::string value; // the text as read
};

struct ImageMetadata::Native
{
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    std::string comment;
    std::vector<ImageMetadataPseudoEntry> pseudo;

    // Removes every native entry named by one of `keys` (all repeats of an
    // IPTC dataset, all entries of an XMP array or structure below an Xmp
    // key, the comment or a pseudo entry), each entry looked at once.
    // Unknown keys are ignored.
    void removeKeys(const std::vector<std::string>& keys);

    bool hasPseudo(const std::string& key) const;
};
