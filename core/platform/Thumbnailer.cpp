#include "platform/Thumbnailer.h"
#include "platform/private/PlatformLibraries.h"

#include <vips/vips8>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

std::optional<QByteArray> render(const QString& path)
{
    try {
        // A source instead of a file name: vips would read "[...]" at the end
        // of a name as load options.
        const vips::VSource source = vips::VSource::new_from_file(path.toLocal8Bit().constData());
        const vips::VImage image = vips::VImage::thumbnail_source(
            source, Thumbnailer::kSidePixels, vips::VImage::option()->set("height", Thumbnailer::kSidePixels));
        void* data = nullptr;
        size_t length = 0;
        image.write_to_buffer(".png", &data, &length);
        QByteArray png(static_cast<const char*>(data), static_cast<qsizetype>(length));
        g_free(data);
        return png;
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

struct Slot
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<QByteArray> png;
};

} // namespace

std::optional<QByteArray> Thumbnailer::pngThumbnail(const QString& path, std::chrono::milliseconds limit)
{
    initialiseVips();
    auto slot = std::make_shared<Slot>();
    // The worker owns a share of the slot, so a late answer after the caller
    // gave up writes into memory that is still alive.
    std::thread([slot, path] {
        std::optional<QByteArray> png = render(path);
        const std::lock_guard lock(slot->mutex);
        slot->png = std::move(png);
        slot->finished = true;
        slot->done.notify_all();
    }).detach();

    std::unique_lock lock(slot->mutex);
    slot->done.wait_for(lock, limit, [&] { return slot->finished; });
    return slot->png;
}
