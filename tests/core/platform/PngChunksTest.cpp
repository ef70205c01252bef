/*
 * Checks PngChunks, which walks a PNG's chunks after the signature and stops at IEND or where a
 * chunk no longer fits. It exposes the chunks, any trailing bytes, a malformed flag, text keywords
 * and decoded texts. The tests build PNGs in memory from small helpers and compare the walk,
 * keyword parsing and text decoding with expected tables. Text decoding is held to limits: Latin-1
 * is turned into UTF-8, CRC and image-header checks apply, and at most fifty texts are read. The
 * last test runs ImageLeftoverStripper::stripPng to confirm that a text chunk with empty content
 * is dropped.
 */
#include "platform/private/PngChunks.h"

#include "platform/private/ImageLeftoverStripper.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The eight-byte PNG signature that every test input starts with, except the "no PNG" row.
const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);

QByteArray header()
{
    // 1 x 1 pixel, 8-bit RGB.
    return pngChunk("IHDR", QByteArray("\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 13));
}

QByteArray image()
{
    // qCompress puts a four-byte length before the zlib stream, so mid(4) leaves the bare stream a
    // PNG expects. The four zero bytes are the one row of the 1 x 1 RGB image: a filter byte and
    // three samples.
    return pngChunk("IDAT", qCompress(QByteArray(4, '\0')).mid(4));
}

QByteArray end()
{
    return pngChunk("IEND", {});
}

QByteArray zlib(const QByteArray& text)
{
    // Strips the same four-byte length, giving the compressed bodies of zTXt and iTXt chunks.
    return qCompress(text).mid(4);
}

// A chunk header announcing `length` bytes, followed by fewer.
QByteArray announcing(quint32 length, const QByteArray& type)
{
    // The length goes out most significant byte first, as PNG stores it. "short" then supplies
    // five data bytes and no CRC, so announcing(100, "tEXt") claims 100 bytes while only 5 follow.
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((length >> shift) & 0xff));
    return out + type + "short";
}

// Chunk types in walk order, for comparison with the expected lists.
QByteArrayList typesOf(const PngChunks& png)
{
    QByteArrayList types;
    for (const PngChunks::Chunk& chunk : png.chunks())
        types.append(chunk.type.toByteArray());
    return types;
}

} // namespace

TEST(PngChunks, WalksUntilIendOrWhereTheStructureBreaks)
{
    const QByteArray text = pngChunk("tEXt", QByteArray("Author\0Jane", 11));
    struct Row
    {
        const char* name;
        QByteArray bytes;
        QByteArrayList types;
        bool malformed;
        QByteArray trailing;
    };
    // Each row gives the bytes, the types walked, whether the walk reports malformed, and what is
    // left as trailing. In these rows a missing IEND alone is not malformed; only a chunk cut
    // short, a length that overruns, or a missing signature sets the flag, and trailing bytes
    // appear only after IEND.
    const Row rows[] = {
        {"plain", kSignature + header() + text + image() + end(), {"IHDR", "tEXt", "IDAT", "IEND"}, false, {}},
        {"trailer", kSignature + header() + image() + end() + "TRAILER", {"IHDR", "IDAT", "IEND"}, false, "TRAILER"},
        // Nothing after IEND is walked, even what looks like chunks.
        {"after end", kSignature + header() + end() + text, {"IHDR", "IEND"}, false, text},
        {"no end", kSignature + header() + image(), {"IHDR", "IDAT"}, false, {}},
        {"truncated chunk", kSignature + header() + announcing(100, "tEXt"), {"IHDR"}, true, {}},
        {"huge length", kSignature + header() + announcing(0xfffffff0u, "IDAT"), {"IHDR"}, true, {}},
        {"length over 2^31", kSignature + header() + announcing(0x80000000u, "IDAT"), {"IHDR"}, true, {}},
        {"cut in a header", kSignature + header() + QByteArray("\0\0\0", 3), {"IHDR"}, true, {}},
        {"signature only", kSignature, {}, false, {}},
        {"no PNG", QByteArray("GIF89a") + header(), {}, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PngChunks png(row.bytes);
        EXPECT_EQ(typesOf(png), row.types);
        EXPECT_EQ(png.malformed(), row.malformed);
        EXPECT_EQ(png.trailing().toByteArray(), row.trailing);
        // A walked chunk's whole is its data plus 12 bytes: the length and type fields before it
        // and the CRC after it.
        for (const PngChunks::Chunk& chunk : png.chunks())
            EXPECT_EQ(chunk.whole.size(), chunk.data.size() + 12);
    }
}

TEST(PngChunks, KeywordsAndWhatExiv2DecodesItself)
{
    struct Row
    {
        QByteArray chunk;
        QByteArray keyword;
        bool exiv2Decodes;
    };
    // Each single-chunk PNG gives the keyword PngChunks reads, empty for a non-text chunk such as
    // tIME, and whether Exiv2 is expected to decode that keyword itself.
    const Row rows[] = {
        {pngChunk("tEXt", QByteArray("Author\0Jane", 11)), "Author", false},
        {pngChunk("zTXt", QByteArray("Comment\0\0", 9) + zlib("x")), "Comment", false},
        {pngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0<x/>", 27)), "XML:com.adobe.xmp", true},
        {pngChunk("zTXt", QByteArray("Raw profile type exif\0\0", 23)), "Raw profile type exif", true},
        {pngChunk("zTXt", QByteArray("Raw profile type APP1\0\0", 23)), "Raw profile type APP1", true},
        {pngChunk("zTXt", QByteArray("Raw profile type iptc\0\0", 23)), "Raw profile type iptc", true},
        {pngChunk("zTXt", QByteArray("Raw profile type xmp\0\0", 22)), "Raw profile type xmp", true},
        {pngChunk("tEXt", QByteArray("Description\0a", 13)), "Description", true},
        // Exiv2 compares the beginning of the keyword only.
        {pngChunk("tEXt", QByteArray("Descriptions\0a", 14)), "Descriptions", true},
        // Photoshop resources and ICC profiles as text: Exiv2 keeps them as they are.
        {pngChunk("zTXt", QByteArray("Raw profile type 8bim\0\0", 23)), "Raw profile type 8bim", false},
        {pngChunk("zTXt", QByteArray("Raw profile type icc\0\0", 22)), "Raw profile type icc", false},
        {pngChunk("tEXt", QByteArray("Raw profile typeX\0a", 19)), "Raw profile typeX", false},
        // No separator: the whole data is the keyword.
        {pngChunk("tEXt", "Software"), "Software", false},
        {pngChunk("tIME", QByteArray("\x07\xe4\1\2\3\4\5", 7)), {}, false},
    };
    for (const Row& row : rows) {
        const PngChunks png(kSignature + row.chunk);
        ASSERT_EQ(png.chunks().size(), 1u);
        const PngChunks::Chunk& chunk = png.chunks().front();
        SCOPED_TRACE(chunk.type.toByteArray().toStdString() + " " + row.keyword.toStdString());
        // isText is tied to a non-empty keyword, so the tIME row also checks that a non-text chunk
        // reports no keyword.
        EXPECT_EQ(chunk.isText(), !row.keyword.isEmpty());
        EXPECT_EQ(chunk.keyword().toByteArray(), row.keyword);
        EXPECT_EQ(PngChunks::exiv2DecodesKeyword(chunk.keyword()), row.exiv2Decodes);
    }
    // An empty description gives Exiv2 no comment: it is ours to show then.
    EXPECT_FALSE(PngChunks::exiv2DecodesKeyword("Description", false));
    // With false as the second argument the XMP keyword is still Exiv2's, so only the description
    // case changes.
    EXPECT_TRUE(PngChunks::exiv2DecodesKeyword("XML:com.adobe.xmp", false));
}

TEST(PngChunks, TextsAreDecodedWhereverTheyStand)
{
    // The texts sit before, between and after IDAT chunks and use all three text types. texts()
    // returns them as keyword-value pairs in file order, decompressing the zTXt body and the iTXt
    // body whose compression flag is set.
    const QByteArray bytes = kSignature + header() + pngChunk("tEXt", QByteArray("Author\0Jane Roe", 15))
        + pngChunk("zTXt", QByteArray("Comment\0\0", 9) + zlib("packed comment")) + image()
        + pngChunk("iTXt", QByteArray("Title\0\1\0en\0Titel\0", 17) + zlib("late title")) + image()
        + pngChunk("tEXt", QByteArray("Software\0after image", 20)) + end();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Author", "Jane Roe"}, {"Comment", "packed comment"}, {"Title", "late title"}, {"Software", "after image"}};
    EXPECT_EQ(PngChunks(bytes).texts(), expected);

    // A PNG without text chunks gives an empty list.
    EXPECT_TRUE(PngChunks(kSignature + header() + image() + end()).texts().empty());
    // A broken tail does not hide what comes before it.
    const QByteArray cut = kSignature + header() + pngChunk("tEXt", QByteArray("Author\0Jane", 11))
        + announcing(0xfffffff0u, "tEXt");
    EXPECT_EQ(PngChunks(cut).texts(), (std::vector<std::pair<std::string, std::string>>{{"Author", "Jane"}}));
}

// The limits and repairs of the reader that showed these texts before:
// each row is a header and the texts that come out of it.
TEST(PngChunks, TextsKeepTheReadersLimits)
{
    // Builds a tEXt chunk from a keyword, a zero separator and a value.
    const auto text = [](const QByteArray& keyword, const QByteArray& value) {
        return pngChunk("tEXt", keyword + '\0' + value);
    };
    // Writes the width big-endian, then height 1 and bit depth 8, the given colour type and three
    // zero bytes, for 13 bytes of IHDR data.
    const auto ihdr = [](quint32 width, char colorType) {
        QByteArray data;
        for (int shift = 24; shift >= 0; shift -= 8)
            data.append(char((width >> shift) & 0xff));
        return pngChunk("IHDR", data + QByteArray("\0\0\0\1\x08", 5) + colorType + QByteArray(3, '\0'));
    };
    QByteArray badCrc = text("Lost", "x");
    // Flipping the lowest bit of the last byte breaks the chunk's CRC.
    badCrc[badCrc.size() - 1] = char(badCrc.back() ^ 1);
    QByteArray badAdler = zlib("kept anyway");
    // The last bytes of a zlib stream are its Adler-32 checksum, so this breaks only the checksum
    // and not the compressed text.
    badAdler[badAdler.size() - 1] = char(badAdler.back() ^ 1);
    QByteArray sixty;
    std::vector<std::pair<std::string, std::string>> firstFifty;
    // Builds sixty tEXt chunks, K0 to K59. firstFifty holds the pairs expected when only the first
    // fifty are read.
    for (int i = 0; i < 60; ++i) {
        sixty += text("K" + QByteArray::number(i), "v");
        if (i < 50)
            firstFifty.push_back({"K" + std::to_string(i), "v"});
    }
    using Texts = std::vector<std::pair<std::string, std::string>>;
    struct Row
    {
        const char* name;
        QByteArray bytes;
        Texts texts;
    };
    // Each row's bytes follow the signature and are closed by image() and end() in the loop. tEXt
    // values are read as Latin-1 and come back as UTF-8, while iTXt bytes pass unchanged. A
    // refused header drops every text: colour type 5 and a width of 10'000'001 give none, and
    // 10'000'000 is the widest accepted.
    const Row rows[] = {
        {"Latin-1 becomes UTF-8, iTXt is UTF-8 already",
         header() + text("Author", "J\xfcrgen") + pngChunk("iTXt", QByteArray("Title\0\0\0\0\0Caf\xc3\xa9", 15)),
         {{"Author", "J\xc3\xbcrgen"}, {"Title", "Caf\xc3\xa9"}}},
        {"the XMP packet is Exiv2's",
         header() + pngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0<x/>", 27)),
         {}},
        {"a wrong CRC drops that chunk only",
         header() + text("A", "1") + badCrc + text("B", "2"),
         {{"A", "1"}, {"B", "2"}}},
        {"a wrong zlib checksum loses no text",
         header() + pngChunk("zTXt", QByteArray("Z\0\0", 3) + badAdler),
         {{"Z", "kept anyway"}}},
        {"ten million pixels wide", ihdr(10'000'000, 2) + text("Wide", "yes"), {{"Wide", "yes"}}},
        {"wider is refused", ihdr(10'000'001, 2) + text("Wide", "no"), {}},
        {"no such colour type", ihdr(1, 5) + text("Bad", "type"), {}},
        {"fifty texts at most", header() + sixty, firstFifty},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PngChunks(kSignature + row.bytes + image() + end()).texts(), row.texts);
    }
}

TEST(PngChunks, TextWithoutContentIsEmptyOnceDecompressed)
{
    // What zlib makes of no data (qCompress makes nothing of it).
    const QByteArray noText("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    struct Case
    {
        const char* label;
        QByteArray type;
        QByteArray data;
        bool empty;
    };
    // hasEmptyText is true only when the decoded text is empty. A tEXt without a separator and an
    // iTXt cut before its text do not count as empty.
    const Case cases[] = {
        {"tEXt empty", "tEXt", QByteArray("Author\0", 7), true},
        {"tEXt text", "tEXt", QByteArray("Author\0Jane", 11), false},
        {"tEXt no separator", "tEXt", "Author", false},
        {"zTXt empty", "zTXt", QByteArray("Comment\0\0", 9) + noText, true},
        {"zTXt text", "zTXt", QByteArray("Comment\0\0", 9) + zlib("hello"), false},
        {"iTXt empty", "iTXt", QByteArray("Title\0\0\0en\0\0", 12), true},
        {"iTXt text", "iTXt", QByteArray("Title\0\0\0en\0\0x", 13), false},
        {"iTXt compressed empty", "iTXt", QByteArray("Title\0\1\0\0\0", 10) + noText, true},
        {"iTXt compressed text", "iTXt", QByteArray("Title\0\1\0\0\0", 10) + zlib("x"), false},
        {"iTXt cut short", "iTXt", QByteArray("Title\0\0\0en", 10), false},
    };
    for (const Case& c : cases) {
        const PngChunks png(kSignature + header() + pngChunk(c.type, c.data) + image() + end());
        ASSERT_FALSE(png.malformed()) << c.label;
        // chunks()[1] is the text chunk, since IHDR is at index 0.
        EXPECT_EQ(png.chunks()[1].hasEmptyText(), c.empty) << c.label;
    }
}

TEST(PngChunks, EmptyTextChunksGoOnEveryWayOfWriting)
{
    const QByteArray empty = pngChunk("tEXt", QByteArray("Author\0", 7));
    const QByteArray kept = pngChunk("tEXt", QByteArray("Software\0x", 10));
    const QByteArray input = kSignature + header() + empty + kept + image() + end();
    // Default Options drop the empty Author text and leave every other byte as it was.
    const auto stripped = ImageLeftoverStripper::stripPng(input, ImageLeftoverStripper::Options());
    ASSERT_TRUE(stripped.has_value());
    EXPECT_EQ(*stripped, kSignature + header() + kept + image() + end());
}
