#include "platform/ImageTypes.h"

#include "platform/private/VipsModule.h"

namespace {

const QStringList& boxFileExtensions()
{
    static const QStringList extensions{QStringLiteral("jxl"), QStringLiteral("mp4"), QStringLiteral("mov"),
                                        QStringLiteral("m4v"), QStringLiteral("3gp"), QStringLiteral("m4a")};
    return extensions;
}

// What the writer handles: Exiv2 in place (JPEG, PNG, TIFF, WebP, Photoshop,
// JPEG 2000), the box rewriter (HEIF family) and our own walkers (GIF blocks,
// XMP sidecars).
const QStringList& handledExtensions()
{
    static const QStringList extensions{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("jpe"),
                                        QStringLiteral("png"),  QStringLiteral("tif"),  QStringLiteral("tiff"),
                                        QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif"),
                                        QStringLiteral("avif"), QStringLiteral("gif"),  QStringLiteral("psd"),
                                        QStringLiteral("jp2"),  QStringLiteral("xmp")};
    return extensions;
}

} // namespace

const QStringList& ImageTypes::readableExtensions()
{
    static const QStringList extensions = [] {
        // Data formats libvips also knows are not pictures anyone shares.
        static const QStringList notPictures{QStringLiteral("csv"), QStringLiteral("mat"),  QStringLiteral("raw"),
                                             QStringLiteral("v"),   QStringLiteral("vips"), QStringLiteral("dz"),
                                             QStringLiteral("szi"), QStringLiteral("fits"), QStringLiteral("fit"),
                                             QStringLiteral("fts")};
        QStringList list;
        if (const VipsApi* vips = VipsModule::api()) {
            for (const QString& suffix : vips->saverSuffixes()) {
                if (!notPictures.contains(suffix))
                    list.append(suffix);
            }
        } else {
            // Without libvips: what Exiv2 and our own walkers still read.
            list = handledExtensions();
        }
        // Exiv2 reads Photoshop files, which libvips does not write, and XMP sidecars.
        // Box files our own readers walk (JPEG XL through Exiv2).
        for (const QString& extension :
             QStringList{QStringLiteral("psd"), QStringLiteral("xmp")} + boxFileExtensions()) {
            if (!list.contains(extension))
                list.append(extension);
        }
        return list;
    }();
    return extensions;
}

const QStringList& ImageTypes::writableExtensions()
{
    static const QStringList extensions = [] {
        // What the writer handles, each kept only when this build reads the type at all.
        QStringList list;
        for (const QString& extension : handledExtensions()) {
            if (readableExtensions().contains(extension))
                list.append(extension);
        }
        // The box rewriters: JPEG XL containers and movies.
        list += boxFileExtensions();
        return list;
    }();
    return extensions;
}
