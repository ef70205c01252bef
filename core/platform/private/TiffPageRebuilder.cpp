/*
 * Rebuilds a TIFF held in memory page by page. rebuild opens the bytes through a TiffMemoryFile
 * and starts an output with the same byte order and the same classic or BigTIFF layout. It then
 * calls copyPage for each directory in turn. copyPage copies the picture-describing tags and
 * filters the descriptive text, ICC profile and XMP packet by the options. It then moves each
 * strip or tile as raw compressed bytes and writes the directory. Both entry points first install
 * silent process-wide libtiff handlers.
 */
#include "platform/private/TiffPageRebuilder.h"

#include "platform/WildcardMatcher.h"
#include "platform/private/TiffMemoryFile.h"

#include <tiffio.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Installed as libtiff's error and warning handler, so problems show only as the returned reason
// or a failed result.
void quiet(const char*, const char*, va_list)
{
}

// Copies a tag only when the input has it, so absent tags stay absent instead of being written as
// zero. T must match the type libtiff passes for that tag.
template <typename T> void copyScalar(TIFF* in, TIFF* out, ttag_t tag)
{
    T value{};
    if (TIFFGetField(in, tag, &value))
        TIFFSetField(out, tag, value);
}

void copyPair16(TIFF* in, TIFF* out, ttag_t tag)
{
    uint16_t a = 0, b = 0;
    if (TIFFGetField(in, tag, &a, &b))
        TIFFSetField(out, tag, a, b);
}

void copyFloatArray(TIFF* in, TIFF* out, ttag_t tag)
{
    float* values = nullptr;
    if (TIFFGetField(in, tag, &values) && values)
        TIFFSetField(out, tag, values);
}

void copyCountedBlob(TIFF* in, TIFF* out, ttag_t tag)
{
    uint32_t count = 0;
    void* data = nullptr;
    if (TIFFGetField(in, tag, &count, &data) && data && count > 0)
        TIFFSetField(out, tag, count, data);
}

void copyAscii(TIFF* in, TIFF* out, ttag_t tag)
{
    char* text = nullptr;
    if (TIFFGetField(in, tag, &text) && text)
        TIFFSetField(out, tag, text);
}

bool copyPage(TIFF* in, TIFF* out, const TiffPageRebuilder::Options& options, QString* reason)
{
    uint16_t compression = COMPRESSION_NONE;
    // Defaulted, so a page without the tag counts as uncompressed; the value is set on the output
    // even then.
    TIFFGetFieldDefaulted(in, TIFFTAG_COMPRESSION, &compression);
    // The whole rebuild stops at the first page with old-style JPEG data.
    if (compression == COMPRESSION_OJPEG) {
        if (reason)
            *reason = QStringLiteral("old-style JPEG compression in a TIFF page cannot be copied");
        return false;
    }
    copyScalar<uint32_t>(in, out, TIFFTAG_SUBFILETYPE);
    copyScalar<uint32_t>(in, out, TIFFTAG_IMAGEWIDTH);
    copyScalar<uint32_t>(in, out, TIFFTAG_IMAGELENGTH);
    copyScalar<uint16_t>(in, out, TIFFTAG_BITSPERSAMPLE);
    copyScalar<uint16_t>(in, out, TIFFTAG_SAMPLESPERPIXEL);
    TIFFSetField(out, TIFFTAG_COMPRESSION, compression);
    copyScalar<uint16_t>(in, out, TIFFTAG_PHOTOMETRIC);
    copyScalar<uint16_t>(in, out, TIFFTAG_FILLORDER);
    copyScalar<uint16_t>(in, out, TIFFTAG_ORIENTATION);
    copyScalar<uint16_t>(in, out, TIFFTAG_PLANARCONFIG);
    copyScalar<float>(in, out, TIFFTAG_XRESOLUTION);
    copyScalar<float>(in, out, TIFFTAG_YRESOLUTION);
    copyScalar<uint16_t>(in, out, TIFFTAG_RESOLUTIONUNIT);
    copyPair16(in, out, TIFFTAG_PAGENUMBER);
    copyScalar<uint16_t>(in, out, TIFFTAG_PREDICTOR);
    copyScalar<uint16_t>(in, out, TIFFTAG_SAMPLEFORMAT);
    copyScalar<uint16_t>(in, out, TIFFTAG_INKSET);
    copyScalar<uint16_t>(in, out, TIFFTAG_YCBCRPOSITIONING);
    copyPair16(in, out, TIFFTAG_YCBCRSUBSAMPLING);
    copyFloatArray(in, out, TIFFTAG_WHITEPOINT);
    copyFloatArray(in, out, TIFFTAG_PRIMARYCHROMATICITIES);
    copyFloatArray(in, out, TIFFTAG_REFERENCEBLACKWHITE);
    copyFloatArray(in, out, TIFFTAG_YCBCRCOEFFICIENTS);
    {
        uint16_t count = 0;
        uint16_t* types = nullptr;
        if (TIFFGetField(in, TIFFTAG_EXTRASAMPLES, &count, &types) && count > 0)
            TIFFSetField(out, TIFFTAG_EXTRASAMPLES, count, types);
    }
    {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (TIFFGetField(in, TIFFTAG_COLORMAP, &red, &green, &blue))
            TIFFSetField(out, TIFFTAG_COLORMAP, red, green, blue);
    }
    if (compression == COMPRESSION_JPEG)
        copyCountedBlob(in, out, TIFFTAG_JPEGTABLES);
    if (!options.colorProfile)
        copyCountedBlob(in, out, TIFFTAG_ICCPROFILE);
    // With `everything` set, no descriptive tag and no XMP packet is copied. Otherwise each text
    // tag whose name no pattern matches is kept, and the XMP packet is kept only when `xmp` is off
    // and no pattern matches "XMLPacket".
    if (!options.everything) {
        static const std::pair<ttag_t, const char*> descriptive[] = {
            {TIFFTAG_DOCUMENTNAME, "DocumentName"},
            {TIFFTAG_IMAGEDESCRIPTION, "ImageDescription"},
            {TIFFTAG_MAKE, "Make"},
            {TIFFTAG_MODEL, "Model"},
            {TIFFTAG_PAGENAME, "PageName"},
            {TIFFTAG_SOFTWARE, "Software"},
            {TIFFTAG_DATETIME, "DateTime"},
            {TIFFTAG_ARTIST, "Artist"},
            {TIFFTAG_HOSTCOMPUTER, "HostComputer"},
            {TIFFTAG_COPYRIGHT, "Copyright"},
        };
        for (const auto& [tag, name] : descriptive) {
            if (!WildcardMatcher::matchesAny(QString::fromLatin1(name), options.namePatterns))
                copyAscii(in, out, tag);
        }
        if (!options.xmp && !WildcardMatcher::matchesAny(QStringLiteral("XMLPacket"), options.namePatterns))
            copyCountedBlob(in, out, TIFFTAG_XMLPACKET);
    }

    const bool tiled = TIFFIsTiled(in);
    if (tiled) {
        copyScalar<uint32_t>(in, out, TIFFTAG_TILEWIDTH);
        copyScalar<uint32_t>(in, out, TIFFTAG_TILELENGTH);
    } else {
        copyScalar<uint32_t>(in, out, TIFFTAG_ROWSPERSTRIP);
    }
    // Strips and tiles are handled alike: raw piece i of the input becomes piece i of the output.
    const uint32_t pieces = tiled ? TIFFNumberOfTiles(in) : TIFFNumberOfStrips(in);
    uint64_t* counts = nullptr;
    if (!TIFFGetField(in, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) || !counts) {
        if (reason)
            *reason = QStringLiteral("a TIFF page has no byte counts");
        return false;
    }
    std::vector<unsigned char> buffer;
    const auto inputSize = static_cast<uint64_t>(static_cast<TiffMemoryFile*>(TIFFClientdata(in))->data.size());
    for (uint32_t i = 0; i < pieces; ++i) {
        const uint64_t size = counts[i];
        // A declared count beyond the file's end would only allocate in vain.
        if (size > inputSize) {
            if (reason)
                *reason = QStringLiteral("a TIFF page is truncated");
            return false;
        }
        // At least one byte, so that data() points to storage even for a zero-length piece.
        buffer.resize(static_cast<size_t>(std::max<uint64_t>(size, 1)));
        const tmsize_t got = tiled ? TIFFReadRawTile(in, i, buffer.data(), static_cast<tmsize_t>(size))
                                   : TIFFReadRawStrip(in, i, buffer.data(), static_cast<tmsize_t>(size));
        // A short read means the piece runs past the data. Copying part of it would write a broken
        // page.
        if (got < 0 || static_cast<uint64_t>(got) != size) {
            if (reason)
                *reason = QStringLiteral("a TIFF page is truncated");
            return false;
        }
        const tmsize_t put = tiled ? TIFFWriteRawTile(out, i, buffer.data(), got)
                                   : TIFFWriteRawStrip(out, i, buffer.data(), got);
        if (put != got) {
            if (reason)
                *reason = QStringLiteral("cannot write a TIFF page");
            return false;
        }
    }
    // Ends this page's directory in the output, so the next copyPage starts a new one.
    if (!TIFFWriteDirectory(out)) {
        if (reason)
            *reason = QStringLiteral("cannot write a TIFF directory");
        return false;
    }
    return true;
}

struct TiffCloser
{
    // Lets TiffPtr close a handle on every return path, including early failures.
    void operator()(TIFF* tif) const
    {
        if (tif)
            TIFFClose(tif);
    }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

} // namespace

// Counts directories: opening reads the first, and each successful TIFFReadDirectory adds one. A
// three-page file gives 3; an unreadable one gives 0.
int TiffPageRebuilder::pageCount(const QByteArray& bytes)
{
    TIFFSetErrorHandler(quiet);
    TIFFSetWarningHandler(quiet);
    TiffMemoryFile input{bytes, 0};
    // In libtiff's mode letters, m turns off memory mapping and c turns off strip chopping, so
    // strips are seen as stored.
    TiffPtr in(input.open("rmc"));
    if (!in)
        return 0;
    int count = 0;
    do {
        ++count;
    } while (TIFFReadDirectory(in.get()));
    return count;
}

std::optional<QByteArray> TiffPageRebuilder::rebuild(const QByteArray& bytes, const Options& options, QString* reason)
{
    TIFFSetErrorHandler(quiet);
    TIFFSetWarningHandler(quiet);
    TiffMemoryFile input{bytes, 0};
    TiffPtr in(input.open("rmc"));
    if (!in) {
        if (reason)
            *reason = QStringLiteral("not a readable TIFF file");
        return std::nullopt;
    }
    TiffMemoryFile output;
    std::string mode = "w";
    // Mode letters: b or l keeps the input's byte order, and 8 keeps BigTIFF.
    mode += TIFFIsBigEndian(in.get()) ? "b" : "l";
    if (TIFFIsBigTIFF(in.get()))
        mode += "8";
    {
        TiffPtr out(output.open(mode.c_str()));
        if (!out) {
            if (reason)
                *reason = QStringLiteral("cannot start a TIFF file");
            return std::nullopt;
        }
        do {
            // A failing page fails the whole file. Its reason is left in `reason`, and no partial
            // output is returned.
            if (!copyPage(in.get(), out.get(), options, reason))
                return std::nullopt;
        } while (TIFFReadDirectory(in.get()));
    }
    return output.data;
}
