#pragma once

#include "platform/ImageMetadata.h"

#include <QStringList>

#include <memory>

// What one clean asks of the image writer, made once from the run's cleaning
// options and the file as it was read. The writer picks its way from it.
struct WritePlan
{
    bool excludeXMP = false;
    bool excludeGPS = false;
    // Replace the file's Exif / IPTC / XMP / comment with `replacement`
    // (an empty container when it is null).
    bool replaceMetadata = false;
    std::shared_ptr<const ImageMetadata> replacement;
    bool embedThumbnail = true;
    // Clear-all: also remove what Exiv2 leaves behind.
    bool clearAll = false;
    // Name patterns (wildcards) removed from later TIFF pages, which the
    // metadata containers cannot reach through Exiv2.
    QStringList laterPageKeys;
    // The metadata of the first image as ImageSource read it from the
    // same bytes, unedited: spares reading them once more.
    std::shared_ptr<const ImageMetadata> original;
    // Whether the first image carries a named colour profile, as the file was
    // read; with `clearColourProfiles` the colour-profile way is taken.
    bool hasColourProfile = false;
    bool clearColourProfiles = false;

    // Everything goes.
    static WritePlan forClearAll()
    {
        WritePlan plan;
        plan.excludeXMP = true;
        plan.excludeGPS = true;
        plan.replaceMetadata = true;
        plan.embedThumbnail = false;
        plan.clearAll = true;
        return plan;
    }
};
