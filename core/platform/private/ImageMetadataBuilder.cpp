/*
 * Builds an ImageMetadata container from one image's native data. The data is first moved into the
 * container. XMP, EXIF, IPTC, the comment and the pseudo entries are then turned into tags, in
 * that order, and collected in an ImageMetadataTagList, which merges tags that share a prefix:name
 * path. The container receives the tags in the order the list first saw each path.
 */
#include "platform/private/ImageMetadataBuilder.h"

#include "platform/private/ExifPropertyConverter.h"
#include "platform/private/ImageMetadataNative.h"
#include "platform/private/ImageMetadataTagList.h"
#include "platform/private/IptcPropertyConverter.h"
#include "platform/private/PlatformLibraries.h"
#include "platform/private/XmpPropertyConverter.h"

#include <string>

namespace {

using List = ImageMetadataTagList;
using Type = ImageMetadataTag::Type;

} // namespace

ImageMetadataRef ImageMetadataBuilder::build(ImageMetadata::Native&& native, const Options& options)
{
    // Exiv2's conversions need the XMP toolkit set up with its lock.
    initialisePlatformLibraries();
    auto container = std::make_shared<ImageMetadata>();
    ImageMetadata::Native& own = container->native();
    // The converters below read the container's own copy, so each tag's native keys refer to data
    // the container now holds.
    own = std::move(native);

    ImageMetadataTagList tags;
    // Native XMP first, so that it gives the value of a path it shares with
    // converted EXIF or IPTC data.
    XmpPropertyConverter::convert(own.xmp, tags);
    ExifPropertyConverter(own.exif, tags, options.ifd1IsPage).run();
    IptcPropertyConverter::convert(own.iptc, tags);
    const std::string comment = List::trimmed(own.comment);
    // A comment made only of trailing spaces or NULs is trimmed to nothing and gives no tag.
    if (!comment.empty()) {
        auto tag = List::makeTag(QStringLiteral("File"), QStringLiteral("Comment"), Type::String,
                                 QString::fromStdString(comment));
        tag->nativeKeys.append(QLatin1String(nativekeys::comment));
        // Added as not native XMP: if XMP already made File:Comment, that value stays and the tag
        // only gains the key.
        tags.add(tag, false);
    }
    for (const auto& entry : own.pseudo) {
        const std::string& key = entry.key;
        // The prefix is the text before the first dot and the name the text after the second.
        // "PNG.Text.Author" gives PNG:Author and "QuickTime.3.Title" gives QuickTime:Title; with a
        // single dot, as in "A.B", the name is "B".
        const size_t dot = key.find('.');
        const size_t lastDot = key.find('.', dot + 1);
        const QString prefix = QString::fromStdString(key.substr(0, dot));
        const QString name = QString::fromStdString(lastDot == std::string::npos ? key.substr(dot + 1)
                                                                                 : key.substr(lastDot + 1));
        auto tag = List::makeTag(prefix, name, Type::String, QString::fromStdString(entry.value));
        tag->nativeKeys.append(QString::fromStdString(key));
        tags.add(tag, false);
    }
    for (const auto& tag : tags.tags())
        container->appendTag(tag);
    return container;
}
