/*
 * Checks the command-line parser against tables of argument lists and the results they must give.
 * Each row is parsed with CommandLineOptions::parse, and every field of the result is compared,
 * with the joined arguments attached to each failure. A second table checks that cleaningInfo()
 * derives its key paths and its GPS, XMP, custom and all flags from the parsed key list.
 */
#include "CommandLineOptions.h"

#include <gtest/gtest.h>

namespace {

// Builds a QStringList from C string literals, decoding each as UTF-8, so that table rows can be
// written inline.
QStringList args(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* a : list)
        result << QString::fromUtf8(a);
    return result;
}

TEST(CommandLineOptionsTest, ClassifiesArgumentsAndAppliesOptions)
{
    // One table row: the arguments given to parse, followed by the value that each result field
    // must hold afterwards.
    struct Case
    {
        QStringList arguments;
        QStringList inputs;
        QStringList keys;
        bool backup;
        bool print;
        QStringList unknown;
        bool version;
    };
    // -k takes the next argument as a comma list and trims whitespace around each item, but it
    // never takes another option. "-k -b" gives no keys and still sets backup. Items left empty
    // between commas are kept, so "a,,b" gives a, an empty key and b. A list that is all
    // whitespace gives no keys at all.
    const Case cases[] = {
        {args({"-b"}), {}, {}, true, false, {}, false},
        {args({"-x", "photo.jpg"}), args({"photo.jpg"}), {}, false, false, args({"-x"}), false},
        {args({"-k", "gps", "photo.jpg"}), args({"photo.jpg"}), args({"gps"}), false, false, {}, false},
        {args({"-k", " Make , Model"}), {}, args({"Make", "Model"}), false, false, {}, false},
        {args({"-k", "Make", "Model"}), args({"Model"}), args({"Make"}), false, false, {}, false},
        {args({"-k"}), {}, {}, false, false, {}, false},
        {args({"-k", "-b"}), {}, {}, true, false, {}, false},
        {args({"-k", "a,,b"}), {}, args({"a", "", "b"}), false, false, {}, false},
        {args({"-k", " \t\n"}), {}, {}, false, false, {}, false},
        {args({"-k", "\tgps,\nxmp "}), {}, args({"gps", "xmp"}), false, false, {}, false},
        // A later -k replaces the earlier list.
        {args({"-k", "gps", "-k", "xmp"}), {}, args({"xmp"}), false, false, {}, false},
        {args({"-k", "gps", "-k"}), {}, {}, false, false, {}, false},
        // Options and inputs mix in any order.
        {args({"a.jpg", "-b", "b.jpg", "-p"}), args({"a.jpg", "b.jpg"}), {}, true, true, {}, false},
        {args({"-x", "-v", "-y", "a.jpg"}), args({"a.jpg"}), {}, false, false, args({"-x", "-y"}), true},
        // Only exact names are options: file names that begin like one are
        // unknown options before "--"...
        {args({"-v.jpg", "-kCopyright.jpg", "-backup", "-print", "-verbose", "-keys", "-", "-B", "---"}),
         {},
         {},
         false,
         false,
         args({"-v.jpg", "-kCopyright.jpg", "-backup", "-print", "-verbose", "-keys", "-", "-B", "---"}),
         false},
        // ...and files after it, "--" itself included.
        {args({"-b", "--", "-v.jpg", "-kCopyright.jpg", "--", "-p", "photo.jpg"}),
         args({"-v.jpg", "-kCopyright.jpg", "--", "-p", "photo.jpg"}),
         {},
         true,
         false,
         {},
         false},
        {args({"-k", "gps", "--", "-k"}), args({"-k"}), args({"gps"}), false, false, {}, false},
        {args({"--"}), {}, {}, false, false, {}, false},
    };
    for (const Case& c : cases) {
        const CommandLineOptions options = CommandLineOptions::parse(c.arguments);
        // The arguments are joined with '|' so that a failing row names its exact input, and
        // spaces inside an argument stay visible.
        const std::string what = c.arguments.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(options.inputs, c.inputs) << what;
        EXPECT_EQ(options.keys, c.keys) << what;
        EXPECT_EQ(options.backup, c.backup) << what;
        EXPECT_EQ(options.print, c.print) << what;
        EXPECT_EQ(options.unknownOptions, c.unknown) << what;
        EXPECT_EQ(options.versionRequested, c.version) << what;
    }
    // Both help spellings set helpRequested. After "--" the same word is only an input.
    EXPECT_TRUE(CommandLineOptions::parse(args({"--help"})).helpRequested);
    EXPECT_TRUE(CommandLineOptions::parse(args({"-h"})).helpRequested);
    EXPECT_FALSE(CommandLineOptions::parse(args({"--", "--help"})).helpRequested);
}

TEST(CommandLineOptionsTest, CleaningInfoFollowsTheKeyList)
{
    // One row: the arguments, then the key paths and the four flags that cleaningInfo() must
    // report.
    struct Case
    {
        QStringList arguments;
        QStringList keyPaths;
        bool gps;
        bool xmp;
        bool custom;
        bool all;
    };
    // With no keys, every flag is set. With keys, the all flag is cleared. GPS and XMP each follow
    // whether their exact lower-case keyword is listed, and custom stays set in every row. For
    // example, "xmp,Make" gives gps false and xmp true.
    const Case cases[] = {
        {{}, {}, true, true, true, true},
        {args({"-k"}), {}, true, true, true, true},
        {args({"-k", "gps"}), args({"gps"}), true, false, true, false},
        {args({"-k", "xmp,Make"}), args({"xmp", "Make"}), false, true, true, false},
        {args({"-k", "gps, xmp"}), args({"gps", "xmp"}), true, true, true, false},
        // The keywords are compared exactly.
        {args({"-k", "GPS,Xmp"}), args({"GPS", "Xmp"}), false, false, true, false},
        {args({"-k", "Make"}), args({"Make"}), false, false, true, false},
    };
    for (const Case& c : cases) {
        const CleaningInfo info = CommandLineOptions::parse(c.arguments).cleaningInfo();
        const std::string what = c.arguments.join(QLatin1Char('|')).toStdString();
        // The key paths keep every listed key, the gps and xmp keywords included.
        EXPECT_EQ(info.cleaningKeyPaths, c.keyPaths) << what;
        EXPECT_EQ(info.clearGPSInfo, c.gps) << what;
        EXPECT_EQ(info.clearXMPInfo, c.xmp) << what;
        EXPECT_EQ(info.clearCustomProperties, c.custom) << what;
        EXPECT_EQ(info.clearAllProperties, c.all) << what;
    }
}

} // namespace
