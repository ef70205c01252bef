#include "platform/private/VipsModule.h"
#include "platform/private/PlatformLibraries.h"

#include "diagnostics/Logger.h"
#include "platform/VersionInfo.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <dlfcn.h>

namespace {

const Logger& logger()
{
    static const Logger instance(QStringLiteral("VipsModule"));
    return instance;
}

const VipsApi* refuse(const QString& path, const QString& reason)
{
    logger().error(QStringLiteral("Cannot load the image module ") + path + QStringLiteral(": ") + reason);
    return nullptr;
}

// dlerror()'s text, without the path it often starts with.
QString loaderError(const QString& path)
{
    const char* text = ::dlerror();
    const QString error = text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
    const QString prefix = path + QStringLiteral(": ");
    return error.startsWith(prefix) ? error.mid(prefix.size()) : error;
}

} // namespace

const VipsApi* VipsModule::api()
{
    static const VipsApi* const loaded = [] {
        const QString path = defaultPath();
        return path.isEmpty() ? refuse(QStringLiteral("lib/nixora/libnixora-vips.so"),
                                       QStringLiteral("the program's own path is unknown"))
                              : load(path);
    }();
    return loaded;
}

QString VipsModule::defaultPath()
{
    const auto executable = VersionInfo::executablePath();
    if (!executable)
        return QString();
    const QString prefix = QFileInfo(QFileInfo(*executable).absolutePath()).absolutePath();
    return prefix + QStringLiteral("/lib/nixora/libnixora-vips.so");
}

const VipsApi* VipsModule::load(const QString& path)
{
    initialisePlatformLibraries();
    // Never unloaded: threads still at work in libvips (a late thumbnail) use it.
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return refuse(path, loaderError(path));
    auto entry = reinterpret_cast<VipsApiEntry>(::dlsym(handle, VipsApi::kEntryPoint));
    if (!entry) {
        const QString reason = loaderError(path);
        ::dlclose(handle);
        return refuse(path, reason);
    }
    const VipsApi* api = entry();
    const QByteArray expected = VipsApi::stampFor(NIXORA_VERSION, VipsApi::kVersion);
    if (!api || !api->stamp || std::strcmp(api->stamp, expected.constData()) != 0 || api->size != sizeof(VipsApi)) {
        ::dlclose(handle);
        return refuse(path,
                      QStringLiteral("built for another version (expected ") + QString::fromLatin1(expected)
                          + QStringLiteral(")"));
    }
    if (!api->initialise())
        return refuse(path, QStringLiteral("libvips does not start"));
    return api;
}
