/*
 * Standalone libFuzzer program: one setup, then each input goes to the HEIF rewriter target.
 */
#include "FuzzEntryPoints.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEntryPoints::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEntryPoints::heifRewriter(data, size);
    return 0;
}
