/*
 * Implements the metadata container: its top-level tag list, deep copies, and removal by path.
 * removeTagsWithPaths drops every tag whose prefix and name match a "prefix:name" path and
 * collects the tags' nativeKeys. Native::removeKeys then sorts those keys by family into key sets
 * and erases the matching Exif, IPTC, XMP, comment and pseudo entries.
 */
#include "platform/ImageMetadata.h"

#include "platform/private/ImageMetadataNative.h"
#include "platform/private/NativeEdits.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

// An empty prefix matches every text.
bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Recursively replaces each non-null element and field with its own copy, so the copy shares no
// sub-tag with the original; null children stay null.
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

// Keys to remove, prepared so that each entry is looked up at once instead of
// compared with every key.
class KeySet
{
public:
    // Every key is kept literally. A key ending in ".*" also adds its stem without the star:
    // "Exif.Nikon3.*" gives "Exif.Nikon3.", which matches "Exif.Nikon3.Lens" but not
    // "Exif.Nikon3x". A bare ".*" is too short to form a group.
    void add(const std::string& key)
    {
        m_literal.insert(key);
        if (key.size() > 2 && key.compare(key.size() - 2, 2, ".*") == 0)
            m_groups.push_back(key.substr(0, key.size() - 1));
    }
    // The literal set holds every added key, group keys included.
    bool empty() const { return m_literal.empty(); }

    // Whether `candidate` is one of the keys, or in the group of a key
    // ending in ".*" ("Exif.Nikon3.*").
    bool matches(const std::string& candidate) const
    {
        // Exact keys are a hash lookup; only the group stems are scanned one by one.
        if (m_literal.count(candidate) != 0)
            return true;
        return std::any_of(m_groups.begin(), m_groups.end(),
                           [&](const std::string& group) { return startsWith(candidate, group); });
    }
    // Xmp keys also cover the items and fields below them
    // ("Xmp.dc.creator[1]", "Xmp.exif.Flash/exif:Fired").
    bool matchesXmp(const std::string& candidate) const
    {
        if (matches(candidate))
            return true;
        // Each '[' or '/' ends a possible parent key: for "Xmp.exif.Flash/exif:Fired" the prefix
        // "Xmp.exif.Flash" is looked up. Group stems were already tried by matches().
        for (size_t i = 0; i < candidate.size(); ++i) {
            if ((candidate[i] == '[' || candidate[i] == '/') && m_literal.count(candidate.substr(0, i)) != 0)
                return true;
        }
        return false;
    }

private:
    std::unordered_set<std::string> m_literal;
    std::vector<std::string> m_groups;
};

} // namespace

// Empty keys are skipped. Keys that are not Exif, IPTC or XMP go to the pseudo entries. Each store
// is walked only when its set received keys.
void ImageMetadata::Native::removeKeys(const std::vector<std::string>& keys)
{
    KeySet exifKeys;
    KeySet iptcKeys;
    KeySet xmpKeys;
    KeySet otherKeys;
    for (const std::string& key : keys) {
        if (key.empty())
            continue;
        if (key == nativekeys::comment)
            comment.clear();
        else if (startsWith(key, "Exif."))
            exifKeys.add(key);
        else if (startsWith(key, "Iptc."))
            iptcKeys.add(key);
        else if (startsWith(key, "Xmp."))
            xmpKeys.add(key);
        else
            otherKeys.add(key);
    }
    if (!exifKeys.empty())
        NativeEdits::eraseIf(exif, [&](const Exiv2::Exifdatum& datum) { return exifKeys.matches(datum.key()); });
    if (!iptcKeys.empty())
        NativeEdits::eraseIf(iptc, [&](const Exiv2::Iptcdatum& datum) { return iptcKeys.matches(datum.key()); });
    if (!xmpKeys.empty()) {
        // Kept entries move up once; erasing one by one would shift the rest
        // for every removed entry.
        const auto kept = std::stable_partition(xmp.begin(), xmp.end(), [&](const Exiv2::Xmpdatum& datum) {
            return !xmpKeys.matchesXmp(datum.key());
        });
        // The partition leaves the removed entries at the end, so popping that many from the back
        // drops exactly them. With 10 entries of which 3 match, the 7 kept stay in their order.
        const auto removed = std::distance(kept, xmp.end());
        for (auto i = decltype(removed){0}; i < removed; ++i)
            xmp.erase(xmp.end() - 1);
    }
    if (!otherKeys.empty()) {
        // The erase-remove idiom keeps the order of the remaining pseudo entries.
        pseudo.erase(std::remove_if(pseudo.begin(), pseudo.end(),
                                    [&](const ImageMetadataPseudoEntry& entry) {
                                        return otherKeys.matches(entry.key);
                                    }),
                     pseudo.end());
    }
}

// Exact comparison only; ".*" group keys are not expanded here.
bool ImageMetadata::Native::hasPseudo(const std::string& key) const
{
    return std::any_of(pseudo.begin(), pseudo.end(),
                       [&](const ImageMetadataPseudoEntry& entry) { return entry.key == key; });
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
    // Null tags are kept as null.
    auto copy = std::make_shared<ImageMetadata>();
    copy->m_tags.reserve(m_tags.size());
    for (const auto& tag : m_tags)
        copy->m_tags.append(tag ? deepCopy(*tag) : tag);
    *copy->m_native = *m_native;
    return copy;
}

void ImageMetadata::removeTagWithPath(const QString& path)
{
    removeTagsWithPaths({path});
}

void ImageMetadata::removeTagsWithPaths(const QStringList& paths)
{
    std::vector<std::pair<QStringView, QStringView>> wanted;
    for (const QString& path : paths) {
        // Splits at the first colon, so "a:b:c" has prefix "a" and name "b:c". A path without a
        // colon is ignored, and if no path has one nothing changes.
        const qsizetype colon = path.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            wanted.emplace_back(QStringView(path).left(colon), QStringView(path).mid(colon + 1));
    }
    if (wanted.empty())
        return;
    std::vector<std::string> keys;
    // The views in `wanted` point into `paths`, which outlives this pass. Null tags are kept.
    m_tags.removeIf([&](const ImageMetadataTagRef& tag) {
        if (!tag)
            return false;
        const bool hit = std::any_of(wanted.begin(), wanted.end(), [&](const auto& path) {
            return tag->name == path.second && tag->prefix == path.first;
        });
        if (!hit)
            return false;
        for (const QString& key : tag->nativeKeys)
            keys.push_back(key.toStdString());
        return true;
    });
    if (!keys.empty())
        m_native->removeKeys(keys);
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
