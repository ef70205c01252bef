/*
 * Thin wrappers over dlopen and dlsym that report each failure through dlerror's message.
 */
#include "platform/private/SharedLibrary.h"

#include <QFile>

#include <dlfcn.h>

namespace {

QString lastError(const QString& path)
{
    const char* text = ::dlerror();
    const QString error = text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
    const QString prefix = path + QStringLiteral(": ");
    // For "/a/lib.so: cannot open shared object file" with path "/a/lib.so", the answer is "cannot
    // open shared object file"; any other text is kept whole.
    return error.startsWith(prefix) ? error.mid(prefix.size()) : error;
}

} // namespace

void* SharedLibrary::open(const QString& path, QString* reason)
{
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && reason)
        *reason = lastError(path);
    return handle;
}

void* SharedLibrary::symbol(void* handle, const char* name, const QString& path, QString* reason)
{
    void* found = ::dlsym(handle, name);
    if (!found && reason)
        *reason = lastError(path);
    return found;
}
