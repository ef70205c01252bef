#pragma once

// Private to core/platform.

#include <QByteArray>

#include <exiv2/exiv2.hpp>

#include <memory>

// Exiv2's view of an image held in memory. Exiv2 also reads video
// containers, which we never clean and whose readers can loop for minutes on
// damaged input; those are refused here, as is anything Exiv2 cannot open.
class Exiv2Opener
{
public:
    // None when Exiv2 does not know the data or it is a video container.
    // Never throws.
    static std::unique_ptr<Exiv2::Image> open(const QByteArray& bytes);
};
