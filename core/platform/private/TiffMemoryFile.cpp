/*
 * Callbacks that let libtiff read and write a TiffMemoryFile through TIFFClientOpen, with the
 * object itself as the client handle. `position` is the one cursor that reads, writes and seeks
 * share, and `data` grows as writes pass its end.
 */
#include "platform/private/TiffMemoryFile.h"

#include <algorithm>
#include <cstring>

namespace {

tsize_t memRead(thandle_t handle, tdata_t buffer, tsize_t size)
{
    auto* file = static_cast<TiffMemoryFile*>(handle);
    // Clamped at zero: a seek may leave the cursor past the end, and a read from there returns 0
    // bytes.
    const qint64 available = std::max<qint64>(0, file->data.size() - file->position);
    const qint64 n = std::min<qint64>(size, available);
    if (n > 0)
        std::memcpy(buffer, file->data.constData() + file->position, static_cast<size_t>(n));
    file->position += n;
    return static_cast<tsize_t>(n);
}

tsize_t memWrite(thandle_t handle, tdata_t buffer, tsize_t size)
{
    auto* file = static_cast<TiffMemoryFile*>(handle);
    const qint64 end = file->position + size;
    // A write past the end, even after a seek beyond it, grows the array and fills the gap with
    // zero bytes.
    if (end > file->data.size())
        file->data.resize(end, '\0');
    std::memcpy(file->data.data() + file->position, buffer, static_cast<size_t>(size));
    file->position = end;
    return size;
}

toff_t memSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<TiffMemoryFile*>(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = file->data.size();
    const qint64 target = base + static_cast<qint64>(offset);
    // Refused without moving the cursor.
    if (target < 0)
        return static_cast<toff_t>(-1);
    file->position = target;
    return static_cast<toff_t>(target);
}

int memClose(thandle_t)
{
    return 0;
}

toff_t memSize(thandle_t handle)
{
    return static_cast<toff_t>(static_cast<TiffMemoryFile*>(handle)->data.size());
}

int memMap(thandle_t, tdata_t*, toff_t*)
{
    // Returning 0 tells libtiff the file cannot be mapped, so it reads through memRead.
    return 0;
}

void memUnmap(thandle_t, tdata_t, toff_t)
{
}

} // namespace

TIFF* TiffMemoryFile::open(const char* mode)
{
    return TIFFClientOpen("memory", mode, this, memRead, memWrite, memSeek, memClose, memSize, memMap, memUnmap);
}
