/*
 * Resolves the icons the settings windows use: the desktop theme first, then SVGs bundled in the
 * "settings" Qt resource. Icons for MIME types are looked up once per type name and kept in a
 * cache.
 */
#include "settings/AppIcons.h"

#include <QHash>
#include <QMimeDatabase>

static void initSettingsResources()
{
    Q_INIT_RESOURCE(settings);
}

QString AppIcons::bundledPath(const QString& fallback)
{
    // The static initialiser runs Q_INIT_RESOURCE exactly once, before the first resource path is
    // used.
    static const bool initialised = [] {
        initSettingsResources();
        return true;
    }();
    Q_UNUSED(initialised);
    // For example, "file.svg" becomes ":/settings/settings/file.svg".
    return QStringLiteral(":/settings/settings/") + fallback;
}

QIcon AppIcons::bundled(const QString& fallback)
{
    return QIcon(bundledPath(fallback));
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
    // Fallback order: the type's own theme icon, then its generic theme icon, then a bundled icon
    // chosen by the name. For example, "image/x-foo" with no theme icon gets image.svg, and an
    // unknown type gets file.svg.
    if (type.isValid() && QIcon::hasThemeIcon(type.iconName()))
        icon = QIcon::fromTheme(type.iconName());
    else if (type.isValid() && QIcon::hasThemeIcon(type.genericIconName()))
        icon = QIcon::fromTheme(type.genericIconName());
    else if (mimeType.startsWith(QLatin1String("image/")))
        icon = bundled(QStringLiteral("image.svg"));
    else if (mimeType == QLatin1String("application/pdf"))
        icon = bundled(QStringLiteral("pdf.svg"));
    else
        icon = bundled(QStringLiteral("file.svg"));
    cache.insert(mimeType, icon);
    return icon;
}
