/*
 * Wraps libvips for the platform layer: it picks a saver from the loader that libvips detects in a
 * buffer, re-encodes images keeping only chosen metadata, lists saver suffixes and renders PNG
 * thumbnails. loaderFor and formatForLoader together decide whether a buffer can be rewritten at
 * all. reencode repeats that decision before loading, so it needs no prior canReencode call. Every
 * libvips failure is caught here and becomes an empty result, with the library's error buffer
 * cleared.
 */
#include "platform/vips/VipsImageCodec.h"

#include <vips/vips8>

#include <string>

namespace {

// The saver suffix for a loader, and whether the loader takes several pages.
struct Format
{
    const char* suffix;
    bool pages;
};

// Matches by prefix (rfind at position 0), so any loader variant counts:
// "VipsForeignLoadJpegBuffer" gives .jpg without pages. An empty name matches nothing and gives
// none.
std::optional<Format> formatForLoader(const std::string& loader)
{
    if (loader.rfind("VipsForeignLoadJpeg", 0) == 0)
        return Format{".jpg", false};
    if (loader.rfind("VipsForeignLoadPng", 0) == 0 || loader.rfind("VipsForeignLoadSpng", 0) == 0)
        return Format{".png", false};
    if (loader.rfind("VipsForeignLoadWebp", 0) == 0)
        return Format{".webp", true};
    if (loader.rfind("VipsForeignLoadTiff", 0) == 0)
        return Format{".tif", true};
    if (loader.rfind("VipsForeignLoadHeif", 0) == 0)
        return Format{".heic", true};
    if (loader.rfind("VipsForeignLoadGif", 0) == 0 || loader.rfind("VipsForeignLoadNsgif", 0) == 0)
        return Format{".gif", true};
    return std::nullopt;
}

std::string loaderFor(const QByteArray& bytes)
{
    const char* name = vips_foreign_find_load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
    // libvips answers null for bytes that no loader recognises; the error it leaves behind is
    // cleared so it does not turn up in a later message.
    if (!name) {
        vips_error_clear();
        return {};
    }
    return name;
}

bool isAvif(const QByteArray& bytes)
{
    // Checks an ISO base media header: the box type "ftyp" at offset 4 and the brand at offset 8.
    // This tells AVIF from HEIC, since both come through the HEIF loader.
    return bytes.size() > 12 && bytes.mid(4, 4) == "ftyp" && (bytes.mid(8, 4) == "avif" || bytes.mid(8, 4) == "avis");
}

} // namespace

bool VipsImageCodec::initialise()
{
    return VIPS_INIT("nixora") == 0;
}

bool VipsImageCodec::canReencode(const QByteArray& bytes)
{
    return formatForLoader(loaderFor(bytes)).has_value();
}

std::optional<QByteArray> VipsImageCodec::reencode(const QByteArray& bytes, const QByteArray& exif,
                                                   const QByteArray& xmp, bool keepColorProfile,
                                                   VipsApi::PixelCheck checkPixels, QString* reason)
{
    const std::string loader = loaderFor(bytes);
    const auto format = formatForLoader(loader);
    if (!format) {
        if (reason)
            *reason = QStringLiteral("libvips cannot write this type");
        return std::nullopt;
    }
    try {
        // Sequential access lets the loader stream instead of decoding the whole image first; n=-1
        // loads every page of a multi-page format.
        vips::VOption* loadOptions = vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL);
        if (format->pages)
            loadOptions->set("n", -1);
        vips::VImage image = vips::VImage::new_from_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), "",
                                                           loadOptions);
        // Only the header is read so far; a decompression bomb stops here.
        if (const auto tooMany = checkPixels(image.width(), image.height())) {
            if (reason)
                *reason = *tooMany;
            return std::nullopt;
        }
        // Metadata is changed on a private copy, because libvips images may be shared and their
        // fields must not be altered in place.
        image = image.copy();
        static const char* const kept[] = {"orientation", "page-height",      "n-pages",  "delay",
                                           "loop",        "gif-delay",        "gif-loop", "resolution-unit",
                                           "background",  "palette-bit-depth"};
        // The name list is its own null-terminated copy, so fields can be removed from the image
        // during the walk; it is freed with g_strfreev. The ICC profile survives only with
        // keepColorProfile.
        char** fields = vips_image_get_fields(image.get_image());
        for (char** field = fields; field && *field; ++field) {
            const std::string name = *field;
            bool keep = false;
            for (const char* k : kept)
                keep = keep || name == k;
            if (name == "icc-profile-data" && keepColorProfile)
                keep = true;
            if (!keep)
                image.remove(name.c_str());
        }
        g_strfreev(fields);
        // The loop above has already removed the EXIF and XMP the loader attached, so only the
        // given blobs end up in the output.
        if (!exif.isEmpty())
            vips_image_set_blob_copy(image.get_image(), "exif-data", exif.constData(),
                                     static_cast<size_t>(exif.size()));
        if (!xmp.isEmpty())
            vips_image_set_blob_copy(image.get_image(), "xmp-data", xmp.constData(), static_cast<size_t>(xmp.size()));

        vips::VOption* saveOptions = vips::VImage::option();
        const std::string suffix = format->suffix;
        // Q is the saver's quality setting. HEIF output switches to AV1 compression only when the
        // input was AVIF, so the format stays the same.
        if (suffix == ".jpg" || suffix == ".webp")
            saveOptions->set("Q", 95);
        if (suffix == ".heic") {
            saveOptions->set("Q", 90);
            if (isAvif(bytes))
                saveOptions->set("compression", "av1");
        }
        if (suffix == ".tif")
            saveOptions->set("compression", "deflate");
        void* buffer = nullptr;
        size_t length = 0;
        image.write_to_buffer(suffix.c_str(), &buffer, &length, saveOptions);
        QByteArray out(static_cast<const char*>(buffer), static_cast<qsizetype>(length));
        g_free(buffer);
        return out;
    } catch (const vips::VError&) {
        vips_error_clear();
        if (reason)
            *reason = QStringLiteral("libvips could not re-encode the image");
        return std::nullopt;
    }
}

QStringList VipsImageCodec::saverSuffixes()
{
    QStringList suffixes;
    gchar** list = vips_foreign_get_suffixes();
    if (!list)
        return suffixes;
    // Each suffix loses its first character, the dot, and is lowered, so ".JPG" and ".jpg" both
    // become "jpg" and are listed once.
    for (gchar** s = list; *s; ++s) {
        const QString suffix = QString::fromUtf8(*s).mid(1).toLower();
        if (!suffix.isEmpty() && !suffixes.contains(suffix))
            suffixes.append(suffix);
    }
    g_strfreev(list);
    return suffixes;
}

std::optional<QByteArray> VipsImageCodec::pngThumbnail(const QString& path, int side)
{
    try {
        // A source instead of a file name: vips would read "[...]" at the end
        // of a name as load options.
        const vips::VSource source = vips::VSource::new_from_file(path.toLocal8Bit().constData());
        // Width and height are both side, so the thumbnail fits inside a side by side square and
        // keeps its aspect ratio.
        const vips::VImage image = vips::VImage::thumbnail_source(source, side,
                                                                  vips::VImage::option()->set("height", side));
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
