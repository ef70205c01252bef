/*
 * Finds, loads and checks the libvips module once per process. api keeps the result of load in a
 * function-local static, so every later call, on any thread, gets the same table or the same null.
 * A failure is logged once.
 */
#include "platform/private/VipsModule.h"
#include "platform/private/PlatformLibraries.h"
#include "platform/private/SharedLibrary.h"

#include "diagnostics/Logger.h"
#include "platform/VersionInfo.h"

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
    // Two levels up from the executable: for <prefix>/bin/program the module is
    // <prefix>/lib/nixora/libnixora-vips.so.
    const QString prefix = QFileInfo(QFileInfo(*executable).absolutePath()).absolutePath();
    return prefix + QStringLiteral("/lib/nixora/libnixora-vips.so");
}

const VipsApi* VipsModule::load(const QString& path)
{
    initialisePlatformLibraries();
    // Never unloaded: threads still at work in libvips (a late thumbnail) use it.
    QString reason;
    void* handle = SharedLibrary::open(path, &reason);
    if (!handle)
        return refuse(path, reason);
    auto entry = reinterpret_cast<VipsApiEntry>(SharedLibrary::symbol(handle, VipsApi::kEntryPoint, path, &reason));
    if (!entry) {
        ::dlclose(handle);
        return refuse(path, reason);
    }
    const VipsApi* api = entry();
    // Only stamp and size are read before the table is trusted. A module from another build fails
    // the stamp or the size check and is closed before any function of its table runs.
    const QByteArray expected = VipsApi::stampFor(NIXORA_VERSION, VipsApi::kVersion);
    if (!api || !api->stamp || std::strcmp(api->stamp, expected.constData()) != 0 || api->size != sizeof(VipsApi)) {
        ::dlclose(handle);
        return refuse(path,
                      QStringLiteral("built for another version (expected ") + QString::fromLatin1(expected)
                          + QStringLiteral(")"));
    }
    // A module that cannot start libvips stays loaded; only the null result and the log line
    // report it.
    if (!api->initialise())
        return refuse(path, QStringLiteral("libvips does not start"));
    return api;
}
