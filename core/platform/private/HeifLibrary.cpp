#include "platform/private/HeifLibrary.h"

#include "diagnostics/Logger.h"

#include <dlfcn.h>

namespace {

// The library the headers were built against: the same major version keeps
// the same functions.
constexpr const char* kLibraryName = "libheif.so.1";

const HeifLibrary* open()
{
    static const Logger logger(QStringLiteral("HeifLibrary"));
    // Never closed: its decoders live as long as the process.
    void* handle = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        logger.error(QStringLiteral("Cannot open %1: %2")
                         .arg(QString::fromLatin1(kLibraryName), QString::fromLocal8Bit(reason ? reason : "")));
        return nullptr;
    }
    static HeifLibrary library;
    bool complete = true;
#define NIXORA_HEIF_RESOLVE(name)                                                                                      \
    library.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                                        \
    if (!library.name) {                                                                                               \
        logger.error(QStringLiteral("%1 lacks %2").arg(QString::fromLatin1(kLibraryName), QStringLiteral(#name)));     \
        complete = false;                                                                                              \
    }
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
