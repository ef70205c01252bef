/*
 * Reads an image file into a list of images, each with a metadata container, a property map and a
 * readable flag. open() reads the file and hands it to openData. openData routes MP4-family files
 * to the box reader. It sends everything else through Exiv2, trying libheif first for BMFF files.
 * For other files Exiv2 fills image 0, and later TIFF pages and multi-picture JPEG secondaries are
 * appended. An image that cannot be read stays in the list with readable false, so it still counts
 * and keeps its properties, but metadataAtIndex answers null for it.
 */
#include "platform/ImageSource.h"

#include "diagnostics/Logger.h"
#include "platform/GifBlockRewriter.h"
#include "platform/Mp4BoxRewriter.h"
#include "platform/MpfRewriter.h"
#include "platform/ResourceLimits.h"
#include "platform/private/Exiv2Opener.h"
#include "platform/private/HeifLibrary.h"
#include "platform/private/ImageMetadataBuilder.h"
#include "platform/private/ImageMetadataNative.h"
#include "platform/private/PlatformLibraries.h"
#include "platform/private/PngChunks.h"
#include "platform/private/TiffMemoryFile.h"

#include <QFile>
#include <QFileInfo>

#include <exiv2/exiv2.hpp>
#include <lcms2.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Function-local static, so the logger is built on first use.
const Logger& logger()
{
    static const Logger instance(QStringLiteral("ImageSource"));
    return instance;
}

QString iccDescription(const unsigned char* data, size_t size)
{
    // Anything shorter than the 128-byte ICC header is rejected before lcms sees it.
    if (!data || size < 128)
        return QString();
    cmsHPROFILE profile = cmsOpenProfileFromMem(data, static_cast<cmsUInt32Number>(size));
    if (!profile)
        return QString();
    QString description;
    // The first call with no buffer returns the length including the terminator, so a length of 1
    // means an empty description.
    const cmsUInt32Number length = cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", nullptr, 0);
    if (length > 1) {
        std::vector<char> buffer(length);
        cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", buffer.data(), length);
        description = QString::fromLatin1(buffer.data()).trimmed();
    }
    // The profile is closed on every path after it opened.
    cmsCloseProfile(profile);
    return description;
}

void addProfile(QVariantMap& properties, const unsigned char* data, size_t size)
{
    const QString name = iccDescription(data, size);
    // Profiles without a readable description add nothing.
    if (!name.isEmpty())
        properties.insert(QStringLiteral("ProfileName"), name);
}

void addExifProperties(QVariantMap& properties, const Exiv2::ExifData& exif)
{
    auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    // Orientation is added only when the tag exists and has at least one value.
    if (orientation != exif.end() && orientation->count() > 0)
        properties.insert(QStringLiteral("Orientation"), static_cast<int>(orientation->toLong()));
}

// Offsets of the IFDs of every page of a classic TIFF.
std::vector<uint64_t> tiffPageOffsets(const QByteArray& bytes)
{
    std::vector<uint64_t> offsets;
    TiffMemoryFile memory{bytes, 0};
    // The "m" mode flag stops libtiff from memory-mapping; an unopenable file gives no offsets.
    TIFF* tiff = memory.open("rm");
    if (!tiff)
        return offsets;
    // The current directory's offset is recorded before reading the next one. At most
    // maxImagesPerFile + 1 offsets are collected.
    do {
        offsets.push_back(TIFFCurrentDirOffset(tiff));
        // One page past the bound is enough for the caller to refuse the file.
    } while (offsets.size() <= ResourceLimits::maxImagesPerFile && TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return offsets;
}

// Lets unique_ptr release contexts and handles through the loaded library's own functions.
struct HeifDeleter
{
    // Only what a loaded library made comes here.
    void operator()(heif_context* context) const { HeifLibrary::get()->heif_context_free(context); }
    void operator()(heif_image_handle* handle) const { HeifLibrary::get()->heif_image_handle_release(handle); }
};

std::string heifMetadata(const HeifLibrary* heif, heif_image_handle* handle, heif_item_id id)
{
    // A size of 0 or a failed read both give an empty string.
    const size_t size = heif->heif_image_handle_get_metadata_size(handle, id);
    std::string data(size, '\0');
    if (size == 0 || heif->heif_image_handle_get_metadata(handle, id, data.data()).code != heif_error_Ok)
        return std::string();
    return data;
}

// An Exif block of a HEIF file starts with the offset of its TIFF header.
void decodeHeifExif(const std::string& block, Exiv2::ExifData& exif)
{
    // An empty or short block leaves `exif` untouched; decode errors propagate to the caller.
    if (block.size() < 4)
        return;
    const auto* data = reinterpret_cast<const unsigned char*>(block.data());
    // The four bytes are a big-endian count: 00 00 00 06 puts the TIFF header at byte 10. Checking
    // against size - 4 keeps start within the block; size is at least 4 here, so the subtraction
    // cannot wrap.
    const uint32_t skip = (uint32_t(data[0]) << 24) | (uint32_t(data[1]) << 16) | (uint32_t(data[2]) << 8) | data[3];
    if (skip > block.size() - 4)
        return;
    const size_t start = 4 + skip;
    Exiv2::ExifParser::decode(exif, data + start, static_cast<uint32_t>(block.size() - start));
}

// `metadata` stays null whenever `readable` is false.
struct Image
{
    ImageMetadataRef metadata;
    QVariantMap properties;
    bool readable = true;
};

} // namespace

struct ImageSource::Impl
{
    QByteArray bytes;
    QString path;
    QString mimeType;
    std::vector<Image> images;
};

std::unique_ptr<ImageSource> ImageSource::open(const QString& path)
{
    QFile file(path);
    // Directories and other non-regular paths are refused before any read.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        logger().debug(QStringLiteral("Cannot read ") + path);
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        logger().debug(QStringLiteral("Cannot read ") + path);
        return nullptr;
    }
    return openData(bytes, path);
}

namespace {

void readPngText(const QByteArray& bytes, const std::string& comment, std::vector<ImageMetadataPseudoEntry>& pseudo)
{
    const PngChunks png(bytes);
    // Keywords that Exiv2 decodes itself are skipped, with a hint of whether it found a comment.
    // The rest become pseudo entries under pngTextPrefix + keyword.
    for (auto& [keyword, text] : png.texts()) {
        // What Exiv2 decodes itself is shown from its own data.
        if (!PngChunks::exiv2DecodesKeyword(keyword, !comment.empty()))
            pseudo.push_back({nativekeys::pngTextPrefix + keyword, std::move(text)});
    }
}

// Exiv2 reads no metadata from a GIF: its comment and XMP extensions are walked here.
void readGifBlocks(const QByteArray& bytes, ImageMetadata::Native& native)
{
    // Without a readable block listing, the native data is left as it was.
    const auto contents = GifBlockRewriter::read(bytes);
    if (!contents)
        return;
    native.comment = contents->comments.join(QLatin1Char('\n')).toStdString();
    // XMP that fails to parse is cleared instead of keeping a partial result.
    if (!contents->xmp.isEmpty() && Exiv2::XmpParser::decode(native.xmp, contents->xmp.toStdString()) != 0)
        native.xmp.clear();
}

// Returns false only before any image is added, so a caller falling back to Exiv2 starts from an
// unchanged list.
bool readHeif(const QByteArray& bytes, std::vector<Image>& images)
{
    const HeifLibrary* heif = HeifLibrary::get();
    if (!heif)
        return false;
    std::unique_ptr<heif_context, HeifDeleter> context(heif->heif_context_alloc());
    if (!context
        || heif->heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                            static_cast<size_t>(bytes.size()), nullptr)
                .code
            != heif_error_Ok)
        return false;
    const int count = heif->heif_context_get_number_of_top_level_images(context.get());
    if (count <= 0)
        return false;
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif->heif_context_get_list_of_top_level_image_IDs(context.get(), ids.data(), count);
    // The primary image comes first, as image 0.
    heif_item_id primary = 0;
    if (heif->heif_context_get_primary_image_ID(context.get(), &primary).code == heif_error_Ok) {
        // std::rotate moves the primary to the front and keeps the others' order: ids [5, 7, 9]
        // with primary 9 become [9, 5, 7].
        auto it = std::find(ids.begin(), ids.end(), primary);
        if (it != ids.end())
            std::rotate(ids.begin(), it, it + 1);
    }
    for (heif_item_id id : ids) {
        Image image;
        heif_image_handle* raw = nullptr;
        // A handle that cannot be obtained still yields an image entry, marked unreadable, so
        // indices stay aligned with the file's images.
        if (heif->heif_context_get_image_handle(context.get(), id, &raw).code != heif_error_Ok || !raw) {
            image.readable = false;
            images.push_back(std::move(image));
            continue;
        }
        std::unique_ptr<heif_image_handle, HeifDeleter> handle(raw);
        ImageMetadata::Native native;
        const int blocks = heif->heif_image_handle_get_number_of_metadata_blocks(handle.get(), nullptr);
        // A negative block count is clamped to an empty list.
        std::vector<heif_item_id> blockIds(static_cast<size_t>(std::max(blocks, 0)));
        if (blocks > 0)
            heif->heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), nullptr, blockIds.data(), blocks);
        // An Exiv2 exception marks the image unreadable, but its size, profile and orientation are
        // still gathered below.
        try {
            for (heif_item_id block : blockIds) {
                const std::string type = heif->heif_image_handle_get_metadata_type(handle.get(), block);
                const char* contentType = heif->heif_image_handle_get_metadata_content_type(handle.get(), block);
                if (type == "Exif") {
                    decodeHeifExif(heifMetadata(heif, handle.get(), block), native.exif);
                } else if (type == "mime" && contentType && std::string(contentType) == "application/rdf+xml") {
                    Exiv2::XmpParser::decode(native.xmp, heifMetadata(heif, handle.get(), block));
                }
            }
        } catch (const std::exception&) {
            image.readable = false;
        }
        image.properties.insert(QStringLiteral("PixelWidth"), heif->heif_image_handle_get_width(handle.get()));
        image.properties.insert(QStringLiteral("PixelHeight"), heif->heif_image_handle_get_height(handle.get()));
        const size_t profileSize = heif->heif_image_handle_get_raw_color_profile_size(handle.get());
        if (profileSize > 0) {
            std::vector<unsigned char> profile(profileSize);
            if (heif->heif_image_handle_get_raw_color_profile(handle.get(), profile.data()).code == heif_error_Ok)
                addProfile(image.properties, profile.data(), profile.size());
        }
        addExifProperties(image.properties, native.exif);
        // Only a readable image gets a built container.
        if (image.readable)
            image.metadata = ImageMetadataBuilder::build(std::move(native), {});
        images.push_back(std::move(image));
    }
    return true;
}

// A movie's items as one container, each under a pseudo key that names its box.
bool readMovie(const QByteArray& bytes, std::vector<Image>& images)
{
    // A listing without items means the file is not a readable movie.
    const Mp4BoxRewriter::Listing listing = Mp4BoxRewriter::read(bytes);
    if (!listing.items)
        return false;
    ImageMetadata::Native native;
    // Each item's key is moviePrefix + id + "." + name, so each item can be removed by its own
    // pseudo key.
    for (const Mp4BoxRewriter::Item& item : *listing.items)
        native.pseudo.push_back({(nativekeys::moviePrefix + item.id + QLatin1Char('.') + item.name).toStdString(),
                                 item.value.toStdString()});
    Image image;
    image.metadata = ImageMetadataBuilder::build(std::move(native), {});
    images.push_back(std::move(image));
    return true;
}

// Later pages of a TIFF: Exiv2 decodes the page's IFD as if it were the first.
void readTiffPages(const QByteArray& bytes, std::vector<Image>& images)
{
    const std::vector<uint64_t> offsets = tiffPageOffsets(bytes);
    // At least two pages are needed, and byte 2 or 3 must hold the TIFF magic 42.
    if (offsets.size() < 2 || bytes.size() < 8 || (bytes[2] != 42 && bytes[3] != 42))
        return;
    // Anything not starting with 'I' is treated as big-endian.
    const bool littleEndian = bytes[0] == 'I';
    // Exiv2 walks the whole chain from each page on: beyond the bound the
    // pages are only counted, and the file is refused.
    const bool tooMany = offsets.size() > ResourceLimits::maxImagesPerFile;
    // One writable copy is reused: each page overwrites the same four header bytes.
    QByteArray page = bytes;
    char* data = page.data();
    for (size_t i = 1; i < offsets.size(); ++i) {
        Image image;
        const uint64_t offset = offsets[i];
        // A classic header holds only 32-bit offsets. Once the page bound is passed, every later
        // page is marked unreadable without being decoded.
        if (offset > 0xffffffffu || tooMany) {
            image.readable = false;
            images.push_back(std::move(image));
            continue;
        }
        // Writes the page's offset into header bytes 4 to 7 in the file's byte order. Offset
        // 0x00012345 becomes 00 01 23 45 when big-endian and 45 23 01 00 when little-endian.
        for (int b = 0; b < 4; ++b) {
            const int shift = littleEndian ? 8 * b : 8 * (3 - b);
            data[4 + b] = static_cast<char>((offset >> shift) & 0xff);
        }
        ImageMetadata::Native native;
        try {
            Exiv2::TiffParser::decode(native.exif, native.iptc, native.xmp, reinterpret_cast<const Exiv2::byte*>(data),
                                      static_cast<uint32_t>(page.size()));
        } catch (const std::exception&) {
            image.readable = false;
        }
        // Size is recorded only when both width and length are present.
        auto width = native.exif.findKey(Exiv2::ExifKey("Exif.Image.ImageWidth"));
        auto height = native.exif.findKey(Exiv2::ExifKey("Exif.Image.ImageLength"));
        if (width != native.exif.end() && height != native.exif.end()) {
            image.properties.insert(QStringLiteral("PixelWidth"), static_cast<int>(width->toLong()));
            image.properties.insert(QStringLiteral("PixelHeight"), static_cast<int>(height->toLong()));
        }
        auto profile = native.exif.findKey(Exiv2::ExifKey("Exif.Image.InterColorProfile"));
        if (profile != native.exif.end()) {
            // The profile's bytes are copied out of the Exif entry for lcms.
            std::vector<unsigned char> buffer(profile->size());
            profile->copy(buffer.data(), Exiv2::littleEndian);
            addProfile(image.properties, buffer.data(), buffer.size());
        }
        addExifProperties(image.properties, native.exif);
        // Later pages are always built with ifd1IsPage set.
        if (image.readable) {
            ImageMetadataBuilder::Options options;
            options.ifd1IsPage = true;
            image.metadata = ImageMetadataBuilder::build(std::move(native), options);
        }
        images.push_back(std::move(image));
    }
}

} // namespace

std::unique_ptr<ImageSource> ImageSource::openData(const QByteArray& bytes, const QString& path)
{
    return openData(bytes, path, true);
}

std::unique_ptr<ImageSource> ImageSource::openData(const QByteArray& bytes, const QString& path, bool multiPicture)
{
    // Libraries are set up before any check, on every call, including recursive ones.
    initialisePlatformLibraries();
    if (bytes.isEmpty())
        return nullptr;

    auto impl = std::make_unique<Impl>();
    impl->bytes = bytes;
    impl->path = path;

    // Movies are walked by our own box reader; Exiv2 never sees them.
    if (Mp4BoxRewriter::isMp4Family(impl->bytes)) {
        if (!readMovie(impl->bytes, impl->images)) {
            logger().debug(QStringLiteral("No readable movie structure: ") + path);
            return nullptr;
        }
        impl->mimeType = Mp4BoxRewriter::mimeType(impl->bytes);
        return std::unique_ptr<ImageSource>(new ImageSource(std::move(impl)));
    }

    const std::unique_ptr<Exiv2::Image> image = Exiv2Opener::open(impl->bytes);
    if (!image) {
        logger().debug(QStringLiteral("No readable image: ") + path);
        return nullptr;
    }

    // A failed readMetadata does not stop here: the MIME type and properties are still gathered
    // for image 0.
    Image first;
    try {
        image->readMetadata();
    } catch (const std::exception&) {
        // A file whose metadata cannot be read is not cleaned on a partial view.
        logger().debug(QStringLiteral("Cannot read the metadata of ") + path);
        first.readable = false;
    }
    try {
        impl->mimeType = QString::fromStdString(image->mimeType());
    } catch (const std::exception&) {
        // An empty MIME type makes typeIdentifier() answer none.
        impl->mimeType.clear();
    }
    const int type = image->imageType();

    if (type == Exiv2::ImageType::bmff) {
        const HeifLibrary* heif = HeifLibrary::get();
        // libheif sniffs at most the first 1 MiB (1 << 20 bytes); a non-empty answer replaces
        // Exiv2's MIME type.
        const char* heifMime = !heif
            ? nullptr
            : heif->heif_get_file_mime_type(reinterpret_cast<const uint8_t*>(impl->bytes.constData()),
                                            static_cast<int>(std::min<qsizetype>(impl->bytes.size(), 1 << 20)));
        if (heifMime && *heifMime)
            impl->mimeType = QString::fromLatin1(heifMime);
        // If libheif cannot read the file, the Exiv2 path below handles it as a single image.
        if (readHeif(impl->bytes, impl->images))
            return std::unique_ptr<ImageSource>(new ImageSource(std::move(impl)));
    }

    try {
        // Pixel size is recorded only when both dimensions are positive.
        if (image->pixelWidth() > 0 && image->pixelHeight() > 0) {
            first.properties.insert(QStringLiteral("PixelWidth"), image->pixelWidth());
            first.properties.insert(QStringLiteral("PixelHeight"), image->pixelHeight());
        }
        if (image->iccProfileDefined()) {
            const Exiv2::DataBuf* profile = image->iccProfile();
            addProfile(first.properties, profile->pData_, static_cast<size_t>(profile->size_));
        }
        if (first.readable) {
            addExifProperties(first.properties, image->exifData());
            ImageMetadata::Native native;
            // The Exif, IPTC and XMP stores are moved out of the Exiv2 image, which is not read
            // for metadata again.
            native.exif = std::move(image->exifData());
            native.iptc = std::move(image->iptcData());
            native.xmp = std::move(image->xmpData());
            native.comment = image->comment();
            if (type == Exiv2::ImageType::png)
                readPngText(impl->bytes, native.comment, native.pseudo);
            if (type == Exiv2::ImageType::gif)
                readGifBlocks(impl->bytes, native);
            ImageMetadataBuilder::Options options;
            options.ifd1IsPage = type == Exiv2::ImageType::tiff;
            first.metadata = ImageMetadataBuilder::build(std::move(native), options);
        }
    } catch (const std::exception&) {
        logger().debug(QStringLiteral("Cannot read the metadata of ") + path);
        first.readable = false;
        first.metadata.reset();
    }
    // Image 0 is always added, readable or not.
    impl->images.push_back(std::move(first));
    if (type == Exiv2::ImageType::tiff)
        readTiffPages(impl->bytes, impl->images);
    if (type == Exiv2::ImageType::jpeg && multiPicture) {
        // Each secondary image is a JPEG with metadata of its own. An index
        // that does not describe the file shows no further image; the writer
        // refuses such a file.
        if (const auto split = MpfRewriter::split(impl->bytes)) {
            for (const QByteArray& secondary : split->secondaries) {
                // The recursive call passes false, so secondaries are not searched for further
                // pictures. Only the first image of each secondary is used; a secondary that fails
                // to open becomes an unreadable entry.
                const auto part = openData(secondary, path, false);
                Image picture;
                if (part && !part->d->images.empty())
                    picture = std::move(part->d->images.front());
                else
                    picture.readable = false;
                impl->images.push_back(std::move(picture));
            }
        }
    }
    return std::unique_ptr<ImageSource>(new ImageSource(std::move(impl)));
}

ImageSource::ImageSource(std::unique_ptr<Impl> impl)
    : d(std::move(impl))
{
}

ImageSource::~ImageSource() = default;

int ImageSource::count() const
{
    return static_cast<int>(d->images.size());
}

std::optional<QString> ImageSource::typeIdentifier() const
{
    if (d->mimeType.isEmpty())
        return std::nullopt;
    return d->mimeType;
}

ImageMetadataRef ImageSource::metadataAtIndex(int index) const
{
    // Out-of-range indices and unreadable images both answer null.
    if (index < 0 || index >= count())
        return nullptr;
    const Image& image = d->images[static_cast<size_t>(index)];
    return image.readable ? image.metadata : nullptr;
}

std::optional<QVariantMap> ImageSource::propertiesAtIndex(int index) const
{
    // Only an out-of-range index answers none; unreadable images still have their properties.
    if (index < 0 || index >= count())
        return std::nullopt;
    return d->images[static_cast<size_t>(index)].properties;
}
