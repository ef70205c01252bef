#pragma once

// Private to core/platform: the XMP packets the writer puts into files.

#include <QByteArray>

#include <exiv2/exiv2.hpp>

class XmpPackets
{
public:
    // Removes what names the software and the editing history behind a file
    // (creator tool, history, derived-from, document and instance ids): a
    // fingerprint like the Exif Software tag, and no technical field.
    static void dropFingerprints(Exiv2::XmpData& xmp);
    // A compact packet without the toolkit name (`x:xmptk`); empty when
    // `xmp` is empty or cannot be serialised.
    static QByteArray encode(const Exiv2::XmpData& xmp);
    // A packet with no property at all, for files that are nothing but one.
    static QByteArray emptyPacket();
};
