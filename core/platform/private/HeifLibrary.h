/*
 * NIXORA_HEIF_FUNCTIONS lists each libheif function the program calls, as an X-macro. HeifLibrary
 * expands it into one typed pointer member per function, and the loader expands it again to look
 * each one up under the same name. Adding a name to the list gives it both a member and a lookup.
 * Pointer types come from libheif's own declarations through decltype, so the members follow the
 * signatures in the headers built against.
 */
#pragma once

#include <libheif/heif.h>

// Private to core/platform: libheif, opened on first use. Loading it starts
// its decoders (about a fifth of the programs' start-up), and only HEIF
// files need it. Thread-safe.
#define NIXORA_HEIF_FUNCTIONS(X)                                                                                       \
    X(heif_context_alloc)                                                                                              \
    X(heif_context_free)                                                                                               \
    X(heif_context_read_from_memory_without_copy)                                                                      \
    X(heif_context_get_number_of_top_level_images)                                                                     \
    X(heif_context_get_list_of_top_level_image_IDs)                                                                    \
    X(heif_context_get_primary_image_ID)                                                                               \
    X(heif_context_get_image_handle)                                                                                   \
    X(heif_get_file_mime_type)                                                                                         \
    X(heif_image_handle_release)                                                                                       \
    X(heif_image_handle_get_width)                                                                                     \
    X(heif_image_handle_get_height)                                                                                    \
    X(heif_image_handle_has_alpha_channel)                                                                             \
    X(heif_image_handle_get_number_of_depth_images)                                                                    \
    X(heif_image_handle_get_number_of_auxiliary_images)                                                                \
    X(heif_image_handle_get_number_of_thumbnails)                                                                      \
    X(heif_image_handle_get_number_of_metadata_blocks)                                                                 \
    X(heif_image_handle_get_list_of_metadata_block_IDs)                                                                \
    X(heif_image_handle_get_metadata_type)                                                                             \
    X(heif_image_handle_get_metadata_content_type)                                                                     \
    X(heif_image_handle_get_metadata_size)                                                                             \
    X(heif_image_handle_get_metadata)                                                                                  \
    X(heif_image_handle_get_raw_color_profile_size)                                                                    \
    X(heif_image_handle_get_raw_color_profile)

// Holds plain function pointers and no state of its own. Callers reach it only through get() and
// treat a null answer as libheif being unavailable.
class HeifLibrary
{
public:
// Each member has the exact pointer type of the libheif function it names and starts null until
// the loader resolves it.
#define NIXORA_HEIF_MEMBER(name) decltype(&::name) name = nullptr;
    NIXORA_HEIF_FUNCTIONS(NIXORA_HEIF_MEMBER)
#undef NIXORA_HEIF_MEMBER

    // The library's functions; none (and one diagnostic line, once) when
    // libheif cannot be opened, and callers read the file without it.
    static const HeifLibrary* get();
};
