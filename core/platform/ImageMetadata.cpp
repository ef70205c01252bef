#include "platform/ImageMetadata.h"

#include "platform/ImageMetadataNative.h"

#include <algorithm>

namespace {

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// A key ending in ".*" names a whole group ("Exif.Nikon3.*").
bool keyMatches(const std::string& candidate, const std::string& key)
{
    if (key.size() > 2 && key.compare(key.size() - 2, 2, ".*") == 0)
        return startsWith(candidate, key.substr(0, key.size() - 1));
    return candidate == key;
}

// Xmp keys also cover the items and fields below them ("Xmp.dc.creator[1]",
// "Xmp.exif.Flash/exif:Fired").
bool xmpKeyMatches(const std::string& candidate, const std::string& key)
{
    if (keyMatches(candidate, key))
        return true;
    return startsWith(candidate, key)
        && (candidate[key.size()] == '[' || candidate[key.size()] == '/');
}

std::shared_ptr<ImageMetadataTag> deepCopy(const ImageMetadataTag& tag)
{
    auto copy = std::make_shared<ImageMetadataTag>(tag);
    for (auto& element : copy->elements) {
        if (element)
            element = deepCopy(*element);
    }
    for (auto& field : copy->fields) {
        if (field.second)
            field.second = deepCopy(*field.second);
    }
    return copy;
}

} // namespace

void ImageMetadata::Native::removeKey(const std::string& key)
{
    if (key.empty())
        return;
    if (key == nativekeys::comment) {
        comment.clear();
        return;
    }
    if (startsWith(key, "Exif.")) {
        for (auto it = exif.begin(); it != exif.end();) {
            if (keyMatches(it->key(), key))
                it = exif.erase(it);
            else
                ++it;
        }
        return;
    }
    if (startsWith(key, "Iptc.")) {
        for (auto it = iptc.begin(); it != iptc.end();) {
            if (keyMatches(it->key(), key))
                it = iptc.erase(it);
            else
                ++it;
        }
        return;
    }
    if (startsWith(key, "Xmp.")) {
        for (auto it = xmp.begin(); it != xmp.end();) {
            if (xmpKeyMatches(it->key(), key))
                it = xmp.erase(it);
            else
                ++it;
        }
        return;
    }
    pseudo.erase(std::remove_if(pseudo.begin(), pseudo.end(),
                                [&](const ImageMetadataPseudoEntry& entry) { return keyMatches(entry.key, key); }),
                 pseudo.end());
}

bool ImageMetadata::Native::hasPseudo(const std::string& key) const
{
    return std::any_of(pseudo.begin(), pseudo.end(),
                       [&](const ImageMetadataPseudoEntry& entry) { return entry.key == key; });
}

void ImageMetadata::Native::applyTo(Exiv2::Image& image) const
{
    image.setExifData(exif);
    image.setIptcData(iptc);
    image.setXmpData(xmp);
    image.writeXmpFromPacket(false);
    if (comment.empty())
        image.clearComment();
    else
        image.setComment(comment);
}

ImageMetadata::ImageMetadata()
    : m_native(std::make_unique<Native>())
{
}

ImageMetadata::~ImageMetadata() = default;

const QList<ImageMetadataTagRef>& ImageMetadata::tags() const
{
    return m_tags;
}

bool ImageMetadata::isEmpty() const
{
    return m_tags.isEmpty();
}

std::shared_ptr<ImageMetadata> ImageMetadata::mutableCopy() const
{
    auto copy = std::make_shared<ImageMetadata>();
    copy->m_tags.reserve(m_tags.size());
    for (const auto& tag : m_tags)
        copy->m_tags.append(tag ? deepCopy(*tag) : tag);
    *copy->m_native = *m_native;
    return copy;
}

void ImageMetadata::removeTagWithPath(const QString& path)
{
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    const QStringView prefix = QStringView(path).left(colon);
    const QStringView name = QStringView(path).mid(colon + 1);
    m_tags.removeIf([&](const ImageMetadataTagRef& tag) {
        if (!tag || tag->prefix != prefix || tag->name != name)
            return false;
        for (const QString& key : tag->nativeKeys)
            m_native->removeKey(key.toStdString());
        return true;
    });
}

ImageMetadata::Native& ImageMetadata::native()
{
    return *m_native;
}

const ImageMetadata::Native& ImageMetadata::native() const
{
    return *m_native;
}

void ImageMetadata::appendTag(ImageMetadataTagRef tag)
{
    m_tags.append(std::move(tag));
}
