#include "platform/Thumbnailer.h"
#include "platform/private/VipsModule.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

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
    const VipsApi* vips = VipsModule::api();
    if (!vips)
        return std::nullopt;
    auto slot = std::make_shared<Slot>();
    // The worker owns a share of the slot, so a late answer after the caller
    // gave up writes into memory that is still alive.
    std::thread([slot, path, vips] {
        std::optional<QByteArray> png = vips->pngThumbnail(path, kSidePixels);
        const std::lock_guard lock(slot->mutex);
        slot->png = std::move(png);
        slot->finished = true;
        slot->done.notify_all();
    }).detach();

    std::unique_lock lock(slot->mutex);
    slot->done.wait_for(lock, limit, [&] { return slot->finished; });
    return slot->png;
}
