#pragma once

#include <QByteArray>

#include <string>
#include <utility>
#include <vector>

// Private to core/platform: the text chunks of a PNG as libpng decodes them
// (zTXt and compressed iTXt inflated, text up to its first NUL), keyword and
// text in file order. Only what libpng reads with the header counts: the
// chunks before the image data. The XMP packet's chunk is Exiv2's and is
// left out. Nothing when libpng refuses the header, with the checks and
// options of the image library's PNG loader, which read these before.
class PngTextReader
{
public:
    static std::vector<std::pair<std::string, std::string>> read(const QByteArray& header);
};
