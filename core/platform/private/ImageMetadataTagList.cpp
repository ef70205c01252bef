/*
 * Holds the tags of one build keyed by their prefix:name path, in the order each path was first
 * added. It also provides the tag factories and text trimming the converters share.
 */
#include "platform/private/ImageMetadataTagList.h"

#include <memory>

void ImageMetadataTagList::add(const ImageMetadataTagRef& tag, bool isNativeXmp)
{
    const QString path = tag->prefix + QLatin1Char(':') + tag->name;
    auto it = m_byPath.find(path);
    if (it == m_byPath.end()) {
        m_byPath.insert(path, tag);
        m_order.append(tag);
        return;
    }
    ImageMetadataTagRef existing = it.value();
    // Only a native XMP tag overwrites type, value, items and fields; prefix and name stay those
    // of the first tag. Either way its native keys are merged in, skipping any already listed.
    if (isNativeXmp) {
        existing->type = tag->type;
        existing->text = tag->text;
        existing->elements = tag->elements;
        existing->fields = tag->fields;
    }
    for (const QString& key : tag->nativeKeys) {
        if (!existing->nativeKeys.contains(key))
            existing->nativeKeys.append(key);
    }
}

ImageMetadataTagRef ImageMetadataTagList::makeTag(const QString& prefix, const QString& name,
                                                  ImageMetadataTag::Type type, const QString& text)
{
    auto tag = std::make_shared<ImageMetadataTag>();
    tag->prefix = prefix;
    tag->name = name;
    tag->type = type;
    tag->text = text;
    return tag;
}

ImageMetadataTagRef ImageMetadataTagList::makeText(const QString& text)
{
    return makeTag(QString(), QString(), ImageMetadataTag::Type::String, text);
}

std::string ImageMetadataTagList::trimmed(std::string text)
{
    // Strips trailing NULs and spaces only: "abc \0\0" becomes "abc", and a text of nothing but
    // padding becomes empty.
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    return text;
}
