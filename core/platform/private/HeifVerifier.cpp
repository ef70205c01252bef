/*
 * Compares two HEIF files through libheif, reached via HeifLibrary, without decoding any pixels.
 * shapesOf reads each file's top-level images in libheif's order and records, per image, its size,
 * alpha and the number of depth, auxiliary and thumbnail images. showSameImages then requires both
 * lists to exist and to be equal element by element. A missing library or any read failure yields
 * no list and therefore false.
 */
#include "platform/private/HeifVerifier.h"
#include "platform/private/HeifLibrary.h"

#include <memory>
#include <optional>
#include <vector>

namespace {

// The facts a viewer depends on, read by libheif without decoding.
struct Shape
{
    int width = 0, height = 0;
    bool alpha = false;
    int depthImages = 0, auxiliaryImages = 0, thumbnails = 0;
    bool operator==(const Shape&) const = default;
};

std::optional<std::vector<Shape>> shapesOf(const QByteArray& bytes)
{
    const HeifLibrary* heif = HeifLibrary::get();
    if (!heif)
        return std::nullopt;
    // The deleter frees the context on every early return.
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif->heif_context_alloc(), heif->heif_context_free);
    // libheif reads from the caller's bytes without copying them. The QByteArray outlives the
    // context here, since both live only inside this call.
    if (!context
        || heif->heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()),
                                                            nullptr)
                .code
            != heif_error_Ok)
        return std::nullopt;
    const int count = heif->heif_context_get_number_of_top_level_images(context.get());
    // A file with no top-level images yields no list, so it never counts as showing the same
    // images.
    if (count <= 0)
        return std::nullopt;
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif->heif_context_get_list_of_top_level_image_IDs(context.get(), ids.data(), count);
    std::vector<Shape> shapes;
    for (heif_item_id id : ids) {
        heif_image_handle* raw = nullptr;
        // A single unreadable handle discards the whole list.
        if (heif->heif_context_get_image_handle(context.get(), id, &raw).code != heif_error_Ok || !raw)
            return std::nullopt;
        std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(raw,
                                                                                      heif->heif_image_handle_release);
        Shape shape;
        shape.width = heif->heif_image_handle_get_width(raw);
        shape.height = heif->heif_image_handle_get_height(raw);
        shape.alpha = heif->heif_image_handle_has_alpha_channel(raw) != 0;
        shape.depthImages = heif->heif_image_handle_get_number_of_depth_images(raw);
        // Filter 0 leaves out no kind of auxiliary image from the count.
        shape.auxiliaryImages = heif->heif_image_handle_get_number_of_auxiliary_images(raw, 0);
        shape.thumbnails = heif->heif_image_handle_get_number_of_thumbnails(raw);
        shapes.push_back(shape);
    }
    return shapes;
}

} // namespace

bool HeifVerifier::showSameImages(const QByteArray& before, const QByteArray& after)
{
    const auto shapesBefore = shapesOf(before);
    const auto shapesAfter = shapesOf(after);
    // The vector comparison is ordered, so the same images in a different order compare unequal.
    return shapesBefore && shapesAfter && *shapesBefore == *shapesAfter;
}
