#pragma once

// Private to core/platform.

#include <QByteArray>

// Asks libheif, without decoding, whether two HEIF files show the same
// images: the same top-level images with the same sizes and alpha, and the
// same number of depth, auxiliary and thumbnail images beside each.
class HeifVerifier
{
public:
    // False as well when libheif cannot read either file.
    static bool showSameImages(const QByteArray& before, const QByteArray& after);
};
