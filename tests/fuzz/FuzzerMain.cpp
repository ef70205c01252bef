// One libFuzzer program per entry point: the build names the target
// (NIXORA_FUZZ_TARGET) and this file runs its function from
// FuzzEntryPoints::targets().

#include "FuzzEntryPoints.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

FuzzEntryPoints::Function entry = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEntryPoints::setUp();
    for (const auto& target : FuzzEntryPoints::targets()) {
        if (std::strcmp(target.name, NIXORA_FUZZ_TARGET) == 0)
            entry = target.run;
    }
    if (!entry) {
        std::fprintf(stderr, "no fuzz entry point named %s\n", NIXORA_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    entry(data, size);
    return 0;
}
