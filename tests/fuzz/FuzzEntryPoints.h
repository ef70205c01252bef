#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The places where outside bytes enter, one function per fuzz target. The
// libFuzzer programs (*_fuzzer.cpp) and the regression test that replays
// kept findings call the same functions.
class FuzzEntryPoints
{
public:
    using Function = void (*)(const uint8_t* data, size_t size);
    struct Target
    {
        const char* name;
        Function run;
    };

    // Points HOME, the XDG folders and TMPDIR at a private scratch folder and
    // sends standard output away (the tree print writes there). Once per process.
    static void setUp(bool silenceStandardOutput = true);
    static const std::vector<Target>& targets();

    static void leftoverWalkers(const uint8_t* data, size_t size);
    // The same work for every image format; the targets differ in their seeds.
    static void imageClearAll(const uint8_t* data, size_t size);
    static void tiffRebuilder(const uint8_t* data, size_t size);
    static void heifRewriter(const uint8_t* data, size_t size);
    static void gifWalker(const uint8_t* data, size_t size);
    static void mpfRewriter(const uint8_t* data, size_t size);
    static void mp4Rewriter(const uint8_t* data, size_t size);
    static void jxlRewriter(const uint8_t* data, size_t size);
    static void pdfClearing(const uint8_t* data, size_t size);
    static void metadataTree(const uint8_t* data, size_t size);
    static void settingsStore(const uint8_t* data, size_t size);
    static void activityLog(const uint8_t* data, size_t size);
    static void commandLine(const uint8_t* data, size_t size);
    static void officePackage(const uint8_t* data, size_t size);
    static void officeXml(const uint8_t* data, size_t size);
    static void rtfInfo(const uint8_t* data, size_t size);
};
