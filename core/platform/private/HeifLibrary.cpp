/*
 * Loads libheif at run time, once per process, and fills a HeifLibrary with every function the
 * list names. get() keeps the first call's answer in a function-local static, so every caller sees
 * that same result. A missing library, or any missing function, gives null after each problem is
 * logged.
 */
#include "platform/private/HeifLibrary.h"

#include "diagnostics/Logger.h"
#include "platform/private/SharedLibrary.h"

namespace {

// The library the headers were built against: the same major version keeps
// the same functions.
constexpr const char* kLibraryName = "libheif.so.1";

const HeifLibrary* open()
{
    static const Logger logger(QStringLiteral("HeifLibrary"));
    // Never closed: its decoders live as long as the process.
    const QString file = QString::fromLatin1(kLibraryName);
    QString reason;
    void* handle = SharedLibrary::open(file, &reason);
    if (!handle) {
        logger.error(QStringLiteral("Cannot open %1: %2").arg(file, reason));
        return nullptr;
    }
    // The single instance is filled in place, but only a complete fill is handed out.
    static HeifLibrary library;
    bool complete = true;
#define NIXORA_HEIF_RESOLVE(name)                                                                                      \
    library.name = reinterpret_cast<decltype(&::name)>(SharedLibrary::symbol(handle, #name, file, nullptr));           \
    if (!library.name) {                                                                                               \
        logger.error(QStringLiteral("%1 lacks %2").arg(file, QStringLiteral(#name)));                                  \
        complete = false;                                                                                              \
    }
    // Resolves every name before deciding, so each missing function gets its own log line.
    NIXORA_HEIF_FUNCTIONS(NIXORA_HEIF_RESOLVE)
#undef NIXORA_HEIF_RESOLVE
    return complete ? &library : nullptr;
}

} // namespace

const HeifLibrary* HeifLibrary::get()
{
    static const HeifLibrary* const library = open();
    return library;
}
