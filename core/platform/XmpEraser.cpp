#include "platform/XmpEraser.h"

#include <exempi/xmp.h>

namespace {

void initialiseToolkitOnce()
{
    // The toolkit stays initialised for the rest of the process; a function
    // static makes the one-time step safe even if two threads get here.
    static const bool initialised = [] {
        xmp_init();
        return true;
    }();
    (void)initialised;
}

// Releases what one erasure made, whatever way it ends.
struct XmpObjects
{
    XmpFilePtr file = nullptr;
    XmpPtr meta = nullptr;

    ~XmpObjects()
    {
        if (meta)
            xmp_free(meta);
        if (file)
            xmp_files_free(file);
    }
};

bool eraseOpened(XmpObjects& objects)
{
    if (!xmp_files_get_xmp(objects.file, objects.meta)) {
        xmp_files_close(objects.file, XMP_CLOSE_NOOPTION);
        return false;
    }
    // The C interface has no Erase; an empty object is exactly what Erase
    // leaves behind (no properties, no about URI).
    xmp_free(objects.meta);
    objects.meta = xmp_new_empty();
    if (!objects.meta || !xmp_files_can_put_xmp(objects.file, objects.meta)) {
        xmp_files_close(objects.file, XMP_CLOSE_NOOPTION);
        return false;
    }
    const bool put = xmp_files_put_xmp(objects.file, objects.meta);
    const bool closed = xmp_files_close(objects.file, XMP_CLOSE_NOOPTION);
    return put && closed;
}

} // namespace

bool eraseAllXMP(const QString& path)
{
    try {
        initialiseToolkitOnce();
        XmpObjects objects;
        objects.file = xmp_files_new();
        objects.meta = xmp_new_empty();
        if (!objects.file || !objects.meta)
            return false;

        const QByteArray nativePath = path.toUtf8();
        const auto smart = XmpOpenFileOptions(XMP_OPEN_FORUPDATE | XMP_OPEN_USESMARTHANDLER);
        const auto scanning = XmpOpenFileOptions(XMP_OPEN_FORUPDATE | XMP_OPEN_USEPACKETSCANNING);
        if (!xmp_files_open(objects.file, nativePath.constData(), smart)
            && !xmp_files_open(objects.file, nativePath.constData(), scanning))
            return false;
        return eraseOpened(objects);
    } catch (...) {
        // The C interface catches the toolkit's exceptions itself; this is the
        // one place where anything that still escapes is stopped.
        return false;
    }
}
