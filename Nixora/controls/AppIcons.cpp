/*
 * Builds icons from the icon theme, from the bundled settings artwork, or from MIME types, caching
 * them for the life of the process. Bundled icons are drawn at fixed sizes, each in a normal and a
 * white selected form. themed prefers the theme and falls back to the bundle. forMimeType tries
 * the type's own icon, then its generic one, then a bundled image, PDF or file picture.
 */
#include "controls/AppIcons.h"

#include <QHash>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

static void initSettingsResources()
{
    Q_INIT_RESOURCE(settings);
}

QString AppIcons::bundledPath(const QString& fallback)
{
    // The static initialiser registers the settings resources once, before the first path built
    // here is used.
    static const bool initialised = [] {
        initSettingsResources();
        return true;
    }();
    Q_UNUSED(initialised);
    return QStringLiteral(":/settings/settings/") + fallback;
}

QIcon AppIcons::bundled(const QString& fallback)
{
    // Selected rows are drawn on the accent gradient: there the artwork turns white.
    static QHash<QString, QIcon> cache;
    // Each file name is drawn only once; later calls return the cached icon.
    const auto found = cache.constFind(fallback);
    if (found != cache.cend())
        return *found;
    QSvgRenderer renderer(bundledPath(fallback));
    QIcon icon;
    // Prepares eight exact sizes, so QIcon can pick the closest drawn size.
    for (const int size : {16, 18, 24, 32, 36, 48, 64, 128}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
        QImage white = image;
        QPainter tint(&white);
        // SourceIn keeps the artwork's alpha and replaces its colour, so only the drawn pixels
        // turn white.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(white.rect(), Qt::white);
        tint.end();
        icon.addPixmap(QPixmap::fromImage(white), QIcon::Selected);
    }
    cache.insert(fallback, icon);
    return icon;
}

QIcon AppIcons::themed(const QString& themeName, const QString& fallback)
{
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return bundled(fallback);
}

QIcon AppIcons::forMimeType(const QString& mimeType)
{
    // A table of thousands of rows asks for the same few types again and again.
    static QHash<QString, QIcon> cache;
    const auto found = cache.constFind(mimeType);
    if (found != cache.cend())
        return *found;
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    QIcon icon;
    // For "image/png" it tries the type's icon name, then its generic icon name, then bundled
    // image.svg. A name the database doesn't know is judged by its prefix alone.
    if (type.isValid() && QIcon::hasThemeIcon(type.iconName()))
        icon = QIcon::fromTheme(type.iconName());
    else if (type.isValid() && QIcon::hasThemeIcon(type.genericIconName()))
        icon = QIcon::fromTheme(type.genericIconName());
    else if (mimeType.startsWith(QLatin1String("image/")))
        icon = QIcon(bundledPath(QStringLiteral("image.svg")));
    else if (mimeType == QLatin1String("application/pdf"))
        icon = QIcon(bundledPath(QStringLiteral("pdf.svg")));
    else
        icon = QIcon(bundledPath(QStringLiteral("file.svg")));
    // Fallback results are cached too, so an icon theme that appears later is not used for types
    // already looked up.
    cache.insert(mimeType, icon);
    return icon;
}
