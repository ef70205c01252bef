/*
 * Exports the table of VipsImageCodec functions that the module offers, together with a version
 * stamp and the table's size.
 */
#include "platform/vips/VipsImageCodec.h"

// The module's one exported symbol; everything else stays hidden.
extern "C" __attribute__((visibility("default"))) const VipsApi* nixora_vips_api()
{
    // Function-local statics are built once, so every call returns the same table, and the stamp's
    // bytes live as long as the table does.
    static const QByteArray stamp = VipsApi::stampFor(NIXORA_VERSION, VipsApi::kVersion);
    static const VipsApi api{stamp.constData(),
                             sizeof(VipsApi),
                             &VipsImageCodec::initialise,
                             &VipsImageCodec::canReencode,
                             &VipsImageCodec::reencode,
                             &VipsImageCodec::saverSuffixes,
                             &VipsImageCodec::pngThumbnail};
    return &api;
}
