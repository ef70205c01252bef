#pragma once

// Private to core/platform. Kept free of Qt headers: GLib's and Qt's
// keywords collide when both are included.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The text chunks (tEXt, zTXt, iTXt) of a PNG file held in memory, as
// keyword and text, read through libvips; empty when there are none or the
// data is no PNG.
std::vector<std::pair<std::string, std::string>> readPngTextChunks(const char* data, std::size_t size);
