#pragma once

// Private to core/platform: edits shared by everything that changes Exiv2's
// containers. Only files in core/platform may include this header.

#include <exiv2/exiv2.hpp>

class NativeEdits
{
public:
    // Erases every entry of an Exif, IPTC or XMP container that `matches`.
    template <typename Container, typename Predicate> static void eraseIf(Container& data, Predicate matches)
    {
        for (auto it = data.begin(); it != data.end();) {
            if (matches(*it))
                it = data.erase(it);
            else
                ++it;
        }
    }

    // Whether the datum tells where the picture was taken.
    static bool isGps(const Exiv2::Exifdatum& datum)
    {
        return datum.groupName() == "GPSInfo" || datum.key() == "Exif.Image.GPSTag";
    }
    static bool isGps(const Exiv2::Xmpdatum& datum) { return datum.key().rfind("Xmp.exif.GPS", 0) == 0; }
};
