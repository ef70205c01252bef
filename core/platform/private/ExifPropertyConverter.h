#pragma once

// Private to core/platform.

#include "platform/ImageMetadataTag.h"
#include "platform/private/ImageMetadataTagList.h"

#include <exiv2/exiv2.hpp>

#include <initializer_list>
#include <string>
#include <unordered_map>

// EXIF as container tags under their XMP names, with partners such as a GPS
// value and its Ref or a date and its sub-seconds folded into one tag, and a
// few values through Exiv2's own conversion. The maker note and the
// thumbnail each make one structure. Holds references to its arguments.
class ExifPropertyConverter
{
public:
    // `ifd1IsPage`: a TIFF's IFD1 is its next page, not a thumbnail, and is
    // left out.
    ExifPropertyConverter(const Exiv2::ExifData& exif, ImageMetadataTagList& out, bool ifd1IsPage);

    void run();

private:
    const Exiv2::Exifdatum* find(const char* key) const;
    void addTag(const ImageMetadataTagRef& tag, std::initializer_list<const Exiv2::Exifdatum*> data);
    void convert(const Exiv2::Exifdatum& datum, const std::string& key, const std::string& group);
    void addMakerNote();
    void addThumbnail();

    const Exiv2::ExifData& m_exif;
    // First datum of each key (duplicates only occur in maker notes).
    std::unordered_map<std::string, const Exiv2::Exifdatum*> m_byKey;
    ImageMetadataTagList& m_out;
    const bool m_ifd1IsPage;
    bool m_makerNoteDone = false;
    bool m_thumbnailDone = false;
};
