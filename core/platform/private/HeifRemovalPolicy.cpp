/*
 * Decides, for one parsed HEIF meta box, which items the rewrite drops, which get new payloads and
 * which ipco properties go. decide first indexes the iref references (auxl sources, cdsc targets
 * per item, and image targets). It then takes each metadata item, reads its payload through
 * payloadOf, applies the removal options and the Exif and XMP editors, and records the outcome in
 * a Decision while adding readable names to the caller's list. Last, it refuses when the primary
 * item, a reference that stays or an entity group would point at a removed item.
 */
#include "platform/private/HeifRemovalPolicy.h"

#include "platform/private/IsoBoxReader.h"
#include "platform/private/IsoBoxWriter.h"

#include <QString>

#include <vector>

namespace {

using u64 = std::uint64_t;
using u32 = std::uint32_t;
using Item = HeifMeta::Item;
using Reference = HeifMeta::Reference;

bool isXmp(const Item& item)
{
    // A substring match on the content type, so any mime type containing rdf+xml counts as XMP.
    return item.type == "mime" && item.contentType.contains("rdf+xml");
}

// Namespaces of fields that describe the picture, its maker or its place.
bool carriesDescriptiveXmp(const QByteArray& packet)
{
    // A plain substring search over the raw packet. The two entries for the base namespace end in
    // a closing quote, so they match only that namespace as an attribute value and not the longer
    // namespaces that begin with it.
    static const char* const kNamespaces[] = {
        "http://ns.adobe.com/xap/1.0/\"",      "http://ns.adobe.com/xap/1.0/'",
        "http://ns.adobe.com/xap/1.0/mm/",     "http://purl.org/dc/",
        "http://ns.adobe.com/photoshop/1.0/",  "http://ns.adobe.com/exif/1.0/",
        "http://ns.adobe.com/tiff/1.0/",       "http://iptc.org/",
        "http://ns.adobe.com/xap/1.0/rights/", "http://ns.adobe.com/camera-raw-settings/",
        "http://ns.google.com/photos/",        "http://ns.adobe.com/lightroom/",
    };
    for (const char* ns : kNamespaces) {
        if (packet.contains(ns))
            return true;
    }
    return false;
}

// The label added to the removed list. Non-mime types are trimmed of padding, so an "xml " item
// shows as "Metadata (xml)".
QString readableName(const Item& item)
{
    if (item.type == "Exif")
        return QStringLiteral("Exif");
    if (isXmp(item))
        return QStringLiteral("XMP");
    if (item.type == "iptc")
        return QStringLiteral("IPTC");
    if (item.type == "mime")
        return QStringLiteral("Metadata (") + QString::fromLatin1(item.contentType) + QLatin1Char(')');
    return QStringLiteral("Metadata (") + QString::fromLatin1(item.type).trimmed() + QLatin1Char(')');
}

bool isColorProfile(const QByteArray& data, const IsoBox& property)
{
    // A colr payload starts with a 4-byte colour type. Only prof and rICC carry an ICC profile, so
    // other colour types stay.
    if (property.type != "colr" || property.end - property.payload < 4)
        return false;
    const QByteArray kind = data.mid(qsizetype(property.payload), 4);
    return kind == "prof" || kind == "rICC";
}

// Joins the item's extents in order, from the file for method 0 or from idat for method 1.
// Zero-length extents add nothing. The bounds test avoids overflow: with an area of 100 bytes,
// offset 90 and length 20, 20 > 100 − 90, so the item is refused.
QByteArray payloadOf(const QByteArray& data, const HeifMeta& meta, const HeifMeta::ItemLocation& location)
{
    QByteArray out;
    for (const HeifMeta::Extent& extent : location.extents) {
        if (extent.length == 0)
            continue;
        const QByteArray& area = location.method == 0 ? data : meta.idat;
        if (extent.offset > u64(area.size()) || extent.length > u64(area.size()) - extent.offset)
            refuseBoxFile(QStringLiteral("an item's data reaches past its area"));
        out.append(area.mid(qsizetype(extent.offset), qsizetype(extent.length)));
    }
    return out;
}

} // namespace

HeifRemovalPolicy::Decision HeifRemovalPolicy::decide(const QByteArray& data, const HeifMeta& meta,
                                                      const HeifBoxRewriter::Options& options, QStringList& removed)
{
    Decision decision;
    std::set<u32> auxiliary, imageTargets;
    std::map<u32, std::vector<u32>> describes;
    for (const Reference& reference : meta.references) {
        if (reference.type == "auxl")
            auxiliary.insert(reference.from);
        if (reference.type == "cdsc")
            describes[reference.from].insert(describes[reference.from].end(), reference.to.begin(), reference.to.end());
        if (reference.type == "dimg" || reference.type == "auxl" || reference.type == "thmb"
            || reference.type == "base")
            imageTargets.insert(reference.to.begin(), reference.to.end());
    }
    static const std::set<QByteArray> kMetadataTypes = {"Exif", "mime", "uri ", "iptc", "xml "};
    for (const Item& item : meta.items) {
        const bool described = describes.count(item.id) > 0;
        // Only items of a metadata type, or items that describe another item through cdsc, are
        // considered; all others stay untouched.
        if (!described && !kMetadataTypes.count(item.type))
            continue;
        // Image items are never dropped: the primary item, anything an image reference points to,
        // and any auxiliary image.
        if (item.id == meta.primary || imageTargets.count(item.id) || auxiliary.count(item.id))
            continue;
        // True only when the item describes something and every one of its targets is an auxiliary
        // image.
        bool onlyAuxiliary = described;
        for (u32 target : describes[item.id])
            onlyAuxiliary = onlyAuxiliary && auxiliary.count(target) > 0;
        const auto location = meta.locations.find(item.id);
        // An item with no location gets an empty payload, which counts as non-descriptive XMP and
        // skips the editors.
        const QByteArray payload = location == meta.locations.end() ? QByteArray()
                                                                    : payloadOf(data, meta, location->second);

        bool drop = false;
        // With removeAllMetadata, every metadata item goes except XMP that describes only
        // auxiliary images and uses none of the descriptive namespaces. removeXmp applies the same
        // exception to XMP items only.
        if (options.removeAllMetadata)
            drop = !(onlyAuxiliary && isXmp(item) && !carriesDescriptiveXmp(payload));
        else if (options.removeXmp && isXmp(item))
            drop = !onlyAuxiliary || carriesDescriptiveXmp(payload);
        bool primary = false;
        // Tells the editors whether any described target is the primary item.
        for (u32 target : describes[item.id])
            primary = primary || target == meta.primary;
        // An editor result of nullopt leaves the item as it is, an empty result drops it, and
        // different bytes become its new payload.
        if (!drop && isXmp(item) && options.editXmp && location != meta.locations.end()) {
            const auto edited = options.editXmp(payload, primary);
            if (edited && edited->isEmpty())
                drop = true;
            else if (edited && *edited != payload)
                decision.replaced[item.id] = *edited;
        }
        if (!drop && item.type == "Exif" && options.editExif && location != meta.locations.end()
            && !payload.isEmpty()) {
            if (payload.size() < 4)
                refuseBoxFile(QStringLiteral("an Exif item too short for its header"));
            // The payload opens with a 4-byte big-endian offset to the TIFF header. For example,
            // 00 00 00 06 followed by "Exif\0\0" gives skip = 6, so the editor receives the bytes
            // from index 10 on.
            const u64 skip = (u64(quint8(payload[0])) << 24) | (u64(quint8(payload[1])) << 16)
                | (u64(quint8(payload[2])) << 8) | u64(quint8(payload[3]));
            if (skip > u64(payload.size()) - 4)
                refuseBoxFile(QStringLiteral("an Exif item whose header points past its data"));
            const auto edited = options.editExif(payload.mid(qsizetype(4 + skip)), primary);
            if (edited && edited->isEmpty()) {
                drop = true;
            } else if (edited) {
                QByteArray replacement;
                // The replacement always uses the 6-byte "Exif\0\0" marker with an offset of 6
                // pointing past it, whatever header the original had.
                IsoBoxWriter::put(replacement, 6, 4);
                replacement.append("Exif\0\0", 6);
                replacement.append(*edited);
                // Only a payload that actually changed is recorded, so identical output leaves the
                // item's data where it was.
                if (replacement != payload)
                    decision.replaced[item.id] = replacement;
            }
        }
        if (drop) {
            decision.removed.insert(item.id);
            const QString name = readableName(item);
            if (!removed.contains(name))
                removed.append(name);
        }
    }

    // The indices are 0-based into meta.properties, while ipma entries use 1-based indices. "ICC
    // Profile" is appended once, however many profiles go.
    if (options.removeColorProfiles) {
        for (size_t i = 0; i < meta.properties.size(); ++i) {
            if (isColorProfile(data, meta.properties[i]))
                decision.droppedProperties.insert(i);
        }
        if (!decision.droppedProperties.empty())
            removed.append(QStringLiteral("ICC Profile"));
    }

    // What stays must not lean on what goes.
    if (decision.removed.count(meta.primary))
        refuseBoxFile(QStringLiteral("the primary item would be removed"));
    // References from removed items go along with them. Any reference that stays and points into a
    // removed item is refused.
    for (const Reference& reference : meta.references) {
        if (decision.removed.count(reference.from))
            continue;
        for (u32 to : reference.to) {
            if (decision.removed.count(to))
                refuseBoxFile(QStringLiteral("an item that stays refers to a metadata item"));
        }
    }
    for (const auto& group : meta.groups) {
        for (u32 id : group) {
            if (decision.removed.count(id))
                refuseBoxFile(QStringLiteral("a metadata item belongs to an entity group"));
        }
    }
    return decision;
}

bool HeifRemovalPolicy::dropsTopLevelBox(const QByteArray& type, const HeifBoxRewriter::Options& options)
{
    // Samsung's `sefd`: timestamps, capture modes, unique ids.
    return type == "sefd" && options.removeAllMetadata;
}
