/*
 * Reads the text chunks of a PNG held in memory through libvips, which reports each chunk as a
 * string field of the loaded image. The fields are scanned, and the keyword and text of each
 * become one pair. Any load failure gives an empty list.
 */
#include "platform/private/PngTextChunks.h"
#include "platform/private/PlatformLibraries.h"

#include <vips/vips.h>

#include <cstring>
#include <mutex>

std::vector<std::pair<std::string, std::string>> readPngTextChunks(const char* data, std::size_t size)
{
    initialisePlatformLibraries();

    std::vector<std::pair<std::string, std::string>> chunks;
    VipsImage* image = nullptr;
    // Only the header is read: the pixels are never decoded here.
    if (vips_pngload_buffer(const_cast<char*>(data), size, &image, "access", VIPS_ACCESS_SEQUENTIAL, nullptr) != 0) {
        // Cleared so that the failed load's message does not stay in libvips's error buffer.
        vips_error_clear();
        return chunks;
    }
    gchar** fields = vips_image_get_fields(image);
    for (int i = 0; fields && fields[i]; ++i) {
        // Fields are named "png-comment-<n>-<keyword>".
        const char* field = fields[i];
        if (std::strncmp(field, "png-comment-", 12) != 0)
            continue;
        // Example: "png-comment-0-Title" gives "Title". The search starts after the 12-character
        // prefix and skips the number.
        const char* keyword = std::strchr(field + 12, '-');
        if (!keyword)
            continue;
        const char* value = nullptr;
        if (vips_image_get_string(image, field, &value) != 0) {
            vips_error_clear();
            continue;
        }
        chunks.emplace_back(keyword + 1, value ? value : "");
    }
    g_strfreev(fields);
    g_object_unref(image);
    return chunks;
}
