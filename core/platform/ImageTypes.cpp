#include "platform/ImageTypes.h"

#include "platform/private/PlatformLibraries.h"

#include <vips/vips.h>

namespace {

// libvips's saver suffixes: every type it can write it also reads.
QStringList vipsSuffixes()
{
    initialiseVips();
    QStringList suffixes;
    gchar** list = vips_foreign_get_suffixes();
    if (!list)
        return suffixes;
    for (gchar** s = list; *s; ++s) {
        const QString suffix = QString::fromUtf8(*s).mid(1).toLower();
        if (!suffix.isEmpty() && !suffixes.contains(suffix))
            suffixes.append(suffix);
    }
    g_strfreev(list);
    return suffixes;
}

const QStringList& boxFileExtensions()
{
    static const QStringList extensions{QStringLiteral("jxl"), QStringLiteral("mp4"), QStringLiteral("mov"),
                                        QStringLiteral("m4v"), QStringLiteral("3gp"), QStringLiteral("m4a")};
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
        for (const QString& suffix : vipsSuffixes()) {
            if (!notPictures.contains(suffix))
                list.append(suffix);
        }
        // Exiv2 reads Photoshop files, which libvips does not write, and XMP sidecars.
        list.append(QStringLiteral("psd"));
        list.append(QStringLiteral("xmp"));
        // Box files our own readers walk (JPEG XL through Exiv2).
        for (const QString& extension : boxFileExtensions()) {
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
        // What the writer handles: Exiv2 in place (JPEG, PNG, TIFF, WebP,
        // Photoshop, JPEG 2000), the box rewriter (HEIF family) and libvips
        // (GIF blocks, XMP sidecars), each kept only when this build reads the type at all.
        static const QStringList handled{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("jpe"),
                                         QStringLiteral("png"),  QStringLiteral("tif"),  QStringLiteral("tiff"),
                                         QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif"),
                                         QStringLiteral("avif"), QStringLiteral("gif"),  QStringLiteral("psd"),
                                         QStringLiteral("jp2"),  QStringLiteral("xmp")};
        QStringList list;
        for (const QString& extension : handled) {
            if (readableExtensions().contains(extension))
                list.append(extension);
        }
        // The box rewriters: JPEG XL containers and movies.
        list += boxFileExtensions();
        return list;
    }();
    return extensions;
}
