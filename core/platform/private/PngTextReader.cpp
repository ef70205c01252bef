#include "platform/private/PngTextReader.h"

#include <QString>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace {

// Some text chunks in the field are tens of megabytes (libpng stops at 8);
// so many chunks that memory runs out are an attack, as are more than 50
// texts.
constexpr png_alloc_size_t kChunkLimit = 50 * 1024 * 1024;
constexpr png_uint_32 kChunkCount = 100;
constexpr int kTextCount = 50;
// libpng refuses more than a million pixels a side by default; images are
// that wide, and their text counts.
constexpr png_uint_32 kSideLimit = 10'000'000;

// tEXt and zTXt hold Latin-1, iTXt UTF-8.
std::string utf8Text(const png_text& text)
{
    const char* value = text.text ? text.text : "";
    const bool latin1 = text.compression == PNG_TEXT_COMPRESSION_NONE || text.compression == PNG_TEXT_COMPRESSION_zTXt;
    return latin1 ? QString::fromLatin1(value).toStdString() : std::string(value);
}

struct Input
{
    const unsigned char* data;
    size_t size;
    size_t at;
};

void readInput(png_structp png, png_bytep out, size_t length)
{
    auto* input = static_cast<Input*>(png_get_io_ptr(png));
    if (length > input->size - input->at)
        png_error(png, "not enough data");
    std::memcpy(out, input->data + input->at, length);
    input->at += length;
}

[[noreturn]] void fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignore(png_structp, png_const_charp)
{
}

// Reads the header and checks that its rows would decode. No C++ object
// lives in this frame: libpng's errors leave it by longjmp.
bool readHeader(png_structp png, png_infop info, Input* input)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, input, readInput);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    size_t bands = 0;
    switch (colorType) {
    case PNG_COLOR_TYPE_PALETTE:
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_RGB_ALPHA:
        bands = 3;
        break;
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        bands = 1;
        break;
    default:
        return false;
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        ++bands;
    } else if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA || colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
        ++bands;
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    (void)png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == size_t(width) * bands * (bitDepth > 8 ? 2 : 1);
}

} // namespace

std::vector<std::pair<std::string, std::string>> PngTextReader::read(const QByteArray& header)
{
    std::vector<std::pair<std::string, std::string>> texts;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore);
    if (!png)
        return texts;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return texts;
    }
    // Broken sRGB profiles are common and say nothing about the text.
    png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
    // A wrong zlib checksum loses no text.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_set_user_limits(png, kSideLimit, kSideLimit);
    png_set_chunk_malloc_max(png, kChunkLimit);
    png_set_chunk_cache_max(png, kChunkCount);
    Input input{reinterpret_cast<const unsigned char*>(header.constData()), size_t(header.size()), 0};
    if (readHeader(png, info, &input)) {
        png_textp text = nullptr;
        int count = 0;
        png_get_text(png, info, &text, &count);
        for (int i = 0; i < std::min(count, kTextCount); ++i) {
            if (std::strcmp(text[i].key, "XML:com.adobe.xmp") != 0)
                texts.emplace_back(text[i].key, utf8Text(text[i]));
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return texts;
}
