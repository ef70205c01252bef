// libvips (glib) first: Qt defines "signals" as a keyword.
#include <vips/vips8>

#include "ImageOracle.h"

#include "TestSupport.h"

#include <QRegularExpression>
#include <QStringList>

#include <mutex>

namespace testsupport {

ExifFields exiftoolFields(const QString& path)
{
    // Flags: -a keeps duplicate tags, -G1 prefixes each tag with its family-1 group in brackets,
    // -s prints short tag names, and -m ignores minor errors, so a damaged file still lists what
    // exiftool can read.
    const ProcessResult result = run(QStringLiteral("exiftool"),
                                     {QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-s"),
                                      QStringLiteral("-m"), path});
    ExifFields fields;
    // Captures the group inside the brackets, the name up to the whitespace, and the rest after
    // the colon and an optional space. For example, "[IFD0]   Make   : NIKON" becomes "IFD0:Make"
    // mapped to "NIKON". Lines that do not match are skipped, and a repeated key keeps its last
    // value.
    static const QRegularExpression line(QStringLiteral("^\\[([^\\]]+)\\]\\s+(\\S+)\\s*: ?(.*)$"));
    for (const QString& text : result.out.split(QLatin1Char('\n'))) {
        const auto match = line.match(text);
        if (match.hasMatch())
            fields.insert(match.captured(1) + QLatin1Char(':') + match.captured(2), match.captured(3));
    }
    return fields;
}

QString fieldGroup(const QString& key)
{
    // The group is everything before the first colon.
    return key.section(QLatin1Char(':'), 0, 0);
}

QString fieldName(const QString& key)
{
    // The name is everything after the first colon, so a name that itself contains colons stays
    // whole.
    return key.section(QLatin1Char(':'), 1);
}

bool isDerivedField(const QString& key)
{
    static const QStringList groups = {QStringLiteral("ExifTool"), QStringLiteral("System"), QStringLiteral("File"),
                                       QStringLiteral("Composite")};
    // File:Comment lies in the File group but counts as content, so it is not treated as derived.
    return groups.contains(fieldGroup(key)) && key != QStringLiteral("File:Comment");
}

bool isGpsField(const QString& key)
{
    // A tag counts as GPS by its group or by its name, so for example "Composite:GPSPosition"
    // counts.
    return fieldGroup(key) == QStringLiteral("GPS") || fieldName(key).startsWith(QStringLiteral("GPS"));
}

bool isProfileField(const QString& key)
{
    return fieldGroup(key).startsWith(QStringLiteral("ICC")) || key == QStringLiteral("PNG:ProfileName");
}

bool isXmpSoftwareTrace(const QString& key)
{
    static const QStringList traces = {
        QStringLiteral("XMP-x:XMPToolkit"),
        QStringLiteral("XMP-xmp:CreatorTool"),
        QStringLiteral("XMP-tiff:Software"),
        QStringLiteral("XMP-photoshop:History"),
    };
    return traces.contains(key) || key.startsWith(QStringLiteral("XMP-xmpMM:History"))
        || key.startsWith(QStringLiteral("XMP-xmpMM:DerivedFrom")) || key.endsWith(QStringLiteral("DocumentID"))
        || key == QStringLiteral("XMP-xmpMM:InstanceID");
}

// The order of checks matters. Derived tags are allowed unless their name starts with GPS, so
// "Composite:GPSPosition" is rejected before the lists below are consulted. File:Comment is not
// derived and is in no list, so it falls through to false.
bool allowedAfterClearAll(const QString& key, bool reencoded)
{
    const QString group = fieldGroup(key);
    const QString name = fieldName(key);
    // The fixed fields libexif adds to every Exif block libvips writes.
    static const QStringList libexifDefaults = {QStringLiteral("ExifVersion"), QStringLiteral("FlashpixVersion"),
                                                QStringLiteral("ColorSpace"),
                                                QStringLiteral("ComponentsConfiguration")};
    // These tags are accepted only when the file was re-encoded; otherwise an ExifIFD:ExifVersion
    // left after a clear-all is reported.
    if (reencoded && group == QStringLiteral("ExifIFD") && libexifDefaults.contains(name))
        return true;
    if (isDerivedField(key))
        return !name.startsWith(QStringLiteral("GPS"));
    // Structure of the file: HEIF boxes as libvips writes them, WebP chunks, JFIF.
    static const QStringList freeGroups = {QStringLiteral("JFIF"),      QStringLiteral("RIFF"),
                                           QStringLiteral("Adobe"),     QStringLiteral("PNG-pHYs"),
                                           QStringLiteral("QuickTime"), QStringLiteral("Meta"),
                                           QStringLiteral("HEIC")};
    // A GIF's screen and frames; the index of a multi-picture JPEG, whose images stay.
    if (group == QStringLiteral("GIF") || group == QStringLiteral("MPF0")
        || group.startsWith(QStringLiteral("MPImage")))
        return true;
    if (freeGroups.contains(group) || isProfileField(key) || key == QStringLiteral("XMP-tiff:Orientation")
        || key == QStringLiteral("XMP-x:XMPToolkit"))
        return true;
    static const QStringList shown = {
        QStringLiteral("Orientation"),
        QStringLiteral("XResolution"),
        QStringLiteral("YResolution"),
        QStringLiteral("ResolutionUnit"),
        QStringLiteral("ExifImageWidth"),
        QStringLiteral("ExifImageHeight"),
        QStringLiteral("SubfileType"),
        QStringLiteral("ImageWidth"),
        QStringLiteral("ImageHeight"),
        QStringLiteral("BitsPerSample"),
        QStringLiteral("Compression"),
        QStringLiteral("PhotometricInterpretation"),
        QStringLiteral("FillOrder"),
        QStringLiteral("StripOffsets"),
        QStringLiteral("SamplesPerPixel"),
        QStringLiteral("RowsPerStrip"),
        QStringLiteral("StripByteCounts"),
        QStringLiteral("PlanarConfiguration"),
        QStringLiteral("PageNumber"),
        QStringLiteral("WhitePoint"),
        QStringLiteral("PrimaryChromaticities"),
        QStringLiteral("BitDepth"),
        QStringLiteral("ColorType"),
        QStringLiteral("Filter"),
        QStringLiteral("Interlace"),
        QStringLiteral("YCbCrPositioning"),
        QStringLiteral("YCbCrSubSampling"),
        QStringLiteral("ExtraSamples"),
        QStringLiteral("Predictor"),
        QStringLiteral("SampleFormat"),
        QStringLiteral("ReferenceBlackWhite"),
        QStringLiteral("ColorMap"),
        QStringLiteral("SRGBRendering"),
        QStringLiteral("Gamma"),
        QStringLiteral("Palette"),
    };
    // Layout names from the shown list are accepted only in IFD*, ExifIFD or PNG groups. So
    // "IFD0:Orientation" passes, while an Orientation in another group is accepted only for
    // XMP-tiff, by the check above.
    const bool structural = group.startsWith(QStringLiteral("IFD")) || group == QStringLiteral("ExifIFD")
        || group == QStringLiteral("PNG");
    return structural && shown.contains(name);
}

namespace {

void ensureVips()
{
    static std::once_flag once;
    // call_once makes VIPS_INIT run once per process, even if several threads compare images.
    std::call_once(once, [] { VIPS_INIT("nixora-tests"); });
}

} // namespace

// Decodes both buffers with fail_on set to none and compares them page by page: width, height,
// bands, and a maximum absolute pixel difference of 0. The page count comes from a alone, and the
// page option is set only when there is more than one page.
bool samePixels(const QByteArray& a, const QByteArray& b)
{
    ensureVips();
    try {
        const vips::VImage first = vips::VImage::new_from_buffer(a.constData(), static_cast<size_t>(a.size()), "",
                                                                 vips::VImage::option()->set("fail_on", "none"));
        const int pages = first.get_typeof("n-pages") ? first.get_int("n-pages") : 1;
        auto page = [pages](const QByteArray& bytes, int index) {
            auto* options = vips::VImage::option()->set("fail_on", "none");
            if (pages > 1)
                options->set("page", index);
            return vips::VImage::new_from_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), "", options);
        };
        for (int i = 0; i < pages; ++i) {
            const vips::VImage left = page(a, i);
            const vips::VImage right = page(b, i);
            if (left.width() != right.width() || left.height() != right.height() || left.bands() != right.bands()
                || (left - right).abs().max() != 0)
                return false;
        }
        return true;
    } catch (const vips::VError&) {
        // After a decode error, the vips error buffer is cleared so that it does not carry into
        // later calls. The check then falls back to the JPEG scan data: the bytes of b from the
        // start-of-scan marker through the end-of-image marker must appear unchanged in a. For
        // example, with the scan at 100 and the end marker at 500, mid(100, 402) takes bytes 100
        // to 501. If either marker is missing, the result is false.
        vips_error_clear();
        const qsizetype scan = b.indexOf("\xff\xda");
        const qsizetype end = b.indexOf("\xff\xd9", scan);
        return scan >= 0 && end > scan && a.contains(b.mid(scan, end - scan + 2));
    }
}

} // namespace testsupport
