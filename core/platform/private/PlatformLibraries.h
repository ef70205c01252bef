#pragma once

// Private to core/platform: one-time set-up of the image libraries, safe to
// call from any thread and as often as wanted. Call it before the first use
// of Exiv2, libtiff or lcms2.
//
// Exiv2: BMFF (HEIF/AVIF) support on, the XMP toolkit initialised with a
// lock so that parsing from several threads is safe, warnings muted.
// libtiff and lcms2: their message handlers silenced.
void initialisePlatformLibraries();
