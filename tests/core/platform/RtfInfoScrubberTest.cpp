#include "platform/RtfInfoScrubber.h"

#include <gtest/gtest.h>

namespace {

const auto removeAll = [](const QString&) { return true; };

} // namespace

// A cut right after a control word must not let the bytes after it extend
// that word: "\b" + "in5 " would turn into \bin5 and swallow five bytes.
TEST(RtfInfoScrubberTest, CutsNeverJoinTheNeighbouringControlWord)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"{\\rtf1\\b\\insrsid5in3 {}}", "{\\rtf1\\b in3 {}}"},
        {"{\\rtf1\\b\\insrsid5x}", "{\\rtf1\\b x}"},
        {"{\\rtf1\\b\\insrsid5-3}", "{\\rtf1\\b -3}"},
        {"{\\rtf1\\b\\insrsid5 7}", "{\\rtf1\\b 7}"},
        {"{\\rtf1\\b\\insrsid5{x}}", "{\\rtf1\\b{x}}"},
        {"{\\rtf1\\bin0{\\*\\generator g}5{}}", "{\\rtf1\\bin0 5{}}"},
        {"{\\rtf1\\b{\\*\\generator g}{\\*\\rsidtbl\\rsid1}in2 {}}", "{\\rtf1\\b in2 {}}"},
        {"{\\rtf1\\b2{\\*\\generator g}3}", "{\\rtf1\\b2 3}"},
        // Words that end with a blank or a symbol need nothing.
        {"{\\rtf1\\b {\\*\\generator g}x}", "{\\rtf1\\b x}"},
        {"{\\rtf1 a\\insrsid5 b}", "{\\rtf1 ab}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const auto out = RtfInfoScrubber::scrub(QByteArray(c.in), removeAll, nullptr);
        EXPECT_EQ(out.value_or("(none)"), QByteArray(c.out));
        EXPECT_TRUE(out && RtfInfoScrubber::fields(*out));
    }
}
