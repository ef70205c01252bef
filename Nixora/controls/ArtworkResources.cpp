/*
 * Registers the mainwindow resource once per process via call_once, even with concurrent callers,
 * and builds artwork paths: image("app_icon") gives ":/mainwindow/app_icon.svg".
 */
#include "controls/ArtworkResources.h"

#include <QtGlobal>

#include <mutex>

void ArtworkResources::ensureLoaded()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(mainwindow); });
}

QString ArtworkResources::image(const QString& name)
{
    return QStringLiteral(":/mainwindow/") + name + QStringLiteral(".svg");
}
