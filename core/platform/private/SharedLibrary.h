#pragma once

#include <QString>

// Private to core/platform: a shared library opened with dlopen on first
// use, and its symbols. The reasons are dlerror()'s text without the path it
// often starts with, for one diagnostic line of the caller's.
class SharedLibrary
{
public:
    // `RTLD_NOW | RTLD_LOCAL`; null with the reason when it cannot be opened.
    static void* open(const QString& path, QString* reason);
    // Null with the reason when the library lacks the symbol.
    static void* symbol(void* handle, const char* name, const QString& path, QString* reason);
};
