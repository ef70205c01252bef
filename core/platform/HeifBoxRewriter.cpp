#include "platform/HeifBoxRewriter.h"
#include "platform/private/IsoBoxReader.h"
#include "platform/private/IsoBoxWriter.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using u64 = std::uint64_t;
using u32 = std::uint32_t;
using Box = IsoBox;
using Reader = IsoBoxReader;

[[noreturn]] void refuse(const QString& reason)
{
    refuseBoxFile(reason);
}

std::vector<Box> parseBoxes(const QByteArray& data, u64 begin, u64 end, bool topLevel)
{
    return IsoBoxReader::boxes(data, begin, end, topLevel);
}

void put(QByteArray& out, u64 value, int bytes)
{
    IsoBoxWriter::put(out, value, bytes);
}

QByteArray box(const QByteArray& type, const QByteArray& payload)
{
    return IsoBoxWriter::box(type, payload);
}

QByteArray fullBoxHeader(u32 version, u32 flags)
{
    return IsoBoxWriter::fullBoxHeader(version, flags);
}

bool validFieldSize(u32 size)
{
    return size == 0 || size == 4 || size == 8;
}

struct Extent
{
    u64 offset = 0; // absolute in the file (method 0) or in idat (method 1)
    u64 length = 0;
};

struct ItemLocation
{
    u32 id = 0;
    u32 method = 0;
    std::vector<Extent> extents;
};

struct Item
{
    u32 id = 0;
    QByteArray type;
    QByteArray contentType;
    QByteArray infe; // the whole infe box, copied as it is
};

struct Reference
{
    QByteArray type;
    u32 from = 0;
    std::vector<u32> to;
};

struct Association
{
    u32 item = 0;
    std::vector<std::pair<bool, u32>> properties; // essential, 1-based index
};

struct Ipma
{
    u32 version = 0;
    u32 flags = 0;
    std::vector<Association> entries;
};

// The meta box, taken apart.
struct Meta
{
    u32 version = 0;
    u32 flags = 0;
    std::vector<Box> children;
    u32 primary = 0;
    u32 iinfVersion = 0;
    std::vector<Item> items;
    u32 ilocVersion = 0;
    u32 offsetSize = 0, lengthSize = 0, baseOffsetSize = 0, indexSize = 0;
    std::map<u32, ItemLocation> locations;
    bool hasIref = false;
    u32 irefVersion = 0;
    std::vector<Reference> references;
    std::vector<Box> properties; // ipco children
    u64 ipcoStart = 0;
    std::vector<Ipma> ipmas;
    bool hasIdat = false;
    QByteArray idat;
    std::vector<std::vector<u32>> groups; // entity ids of each grpl group
};

void parseIinf(const QByteArray& data, const Box& iinf, Meta& meta)
{
    Reader r(data, iinf.payload, iinf.end);
    meta.iinfVersion = r.u8();
    r.skip(3);
    const u32 count = meta.iinfVersion == 0 ? r.u16() : r.u32();
    const auto children = parseBoxes(data, r.pos(), iinf.end, false);
    if (children.size() != count)
        refuse(QStringLiteral("the item list does not hold as many entries as it says"));
    for (const Box& child : children) {
        if (child.type != "infe")
            refuse(QStringLiteral("the item list holds a '%1' box").arg(IsoBoxReader::typeName(child.type)));
        Reader e(data, child.payload, child.end);
        const u32 version = e.u8();
        e.skip(3);
        if (version < 2 || version > 3)
            refuse(QStringLiteral("an item entry of version %1").arg(version));
        Item item;
        item.id = version == 2 ? e.u16() : e.u32();
        if (e.u16() != 0)
            refuse(QStringLiteral("a protected item"));
        item.type = e.fourcc();
        e.cString(); // name
        if (item.type == "mime")
            item.contentType = e.cString();
        item.infe = data.mid(qsizetype(child.start), qsizetype(child.end - child.start));
        for (const Item& other : meta.items) {
            if (other.id == item.id)
                refuse(QStringLiteral("two items share an id"));
        }
        meta.items.push_back(item);
    }
}

void parseIloc(const QByteArray& data, const Box& iloc, Meta& meta)
{
    Reader r(data, iloc.payload, iloc.end);
    meta.ilocVersion = r.u8();
    r.skip(3);
    if (meta.ilocVersion > 2)
        refuse(QStringLiteral("an item location box of version %1").arg(meta.ilocVersion));
    const u32 sizes = r.u8();
    meta.offsetSize = sizes >> 4;
    meta.lengthSize = sizes & 0xf;
    const u32 more = r.u8();
    meta.baseOffsetSize = more >> 4;
    meta.indexSize = meta.ilocVersion >= 1 ? (more & 0xf) : 0;
    if (!validFieldSize(meta.offsetSize) || !validFieldSize(meta.lengthSize) || !validFieldSize(meta.baseOffsetSize)
        || !validFieldSize(meta.indexSize))
        refuse(QStringLiteral("an item location box with odd field sizes"));
    const u32 count = meta.ilocVersion < 2 ? r.u16() : r.u32();
    for (u32 i = 0; i < count; ++i) {
        ItemLocation location;
        location.id = meta.ilocVersion < 2 ? r.u16() : r.u32();
        if (meta.ilocVersion >= 1)
            location.method = r.u16() & 0xf;
        if (location.method > 1)
            refuse(QStringLiteral("item data built from other items"));
        if (r.u16() != 0)
            refuse(QStringLiteral("item data in another file"));
        const u64 base = r.read(int(meta.baseOffsetSize));
        const u32 extents = r.u16();
        for (u32 k = 0; k < extents; ++k) {
            if (meta.indexSize > 0 && r.read(int(meta.indexSize)) != 0)
                refuse(QStringLiteral("an item extent with an index"));
            const u64 offset = r.read(int(meta.offsetSize));
            const u64 length = r.read(int(meta.lengthSize));
            // A length of 0 stands for "to the end"; only metadata items, which
            // are dropped or rewritten whole, may have one (some writers leave
            // an emptied Exif item so).
            if (offset > ~u64(0) - base || base + offset > ~u64(0) - length)
                refuse(QStringLiteral("an item extent past any file size"));
            location.extents.push_back({base + offset, length});
        }
        if (meta.offsetSize == 0 && location.extents.size() > 1)
            refuse(QStringLiteral("several extents at one place"));
        if (meta.locations.count(location.id))
            refuse(QStringLiteral("an item located twice"));
        meta.locations[location.id] = location;
    }
    if (!r.atEnd())
        refuse(QStringLiteral("the item location box holds more than its entries"));
}

void parseIref(const QByteArray& data, const Box& iref, Meta& meta)
{
    Reader r(data, iref.payload, iref.end);
    meta.hasIref = true;
    meta.irefVersion = r.u8();
    r.skip(3);
    if (meta.irefVersion > 1)
        refuse(QStringLiteral("an item reference box of version %1").arg(meta.irefVersion));
    const int idSize = meta.irefVersion == 0 ? 2 : 4;
    for (const Box& child : parseBoxes(data, r.pos(), iref.end, false)) {
        Reader c(data, child.payload, child.end);
        Reference reference;
        reference.type = child.type;
        reference.from = u32(c.read(idSize));
        const u32 count = c.u16();
        for (u32 i = 0; i < count; ++i)
            reference.to.push_back(u32(c.read(idSize)));
        if (!c.atEnd())
            refuse(QStringLiteral("an item reference holds more than its entries"));
        meta.references.push_back(reference);
    }
}

void parseIprp(const QByteArray& data, const Box& iprp, Meta& meta)
{
    const auto children = parseBoxes(data, iprp.payload, iprp.end, false);
    if (children.empty() || children.front().type != "ipco")
        refuse(QStringLiteral("the item properties do not start with their container"));
    meta.ipcoStart = children.front().start;
    meta.properties = parseBoxes(data, children.front().payload, children.front().end, false);
    for (size_t i = 1; i < children.size(); ++i) {
        if (children[i].type != "ipma")
            refuse(QStringLiteral("the item properties hold a '%1' box").arg(IsoBoxReader::typeName(children[i].type)));
        Reader r(data, children[i].payload, children[i].end);
        Ipma ipma;
        ipma.version = r.u8();
        ipma.flags = u32(r.read(3));
        if (ipma.version > 1)
            refuse(QStringLiteral("a property association box of version %1").arg(ipma.version));
        const u32 count = r.u32();
        for (u32 k = 0; k < count; ++k) {
            Association association;
            association.item = ipma.version < 1 ? r.u16() : r.u32();
            const u32 n = r.u8();
            for (u32 j = 0; j < n; ++j) {
                const u32 value = (ipma.flags & 1) ? r.u16() : r.u8();
                const u32 bits = (ipma.flags & 1) ? 15 : 7;
                const u32 index = value & ((1u << bits) - 1);
                if (index > meta.properties.size())
                    refuse(QStringLiteral("an item is given a property that does not exist"));
                association.properties.push_back({(value >> bits) != 0, index});
            }
            ipma.entries.push_back(association);
        }
        if (!r.atEnd())
            refuse(QStringLiteral("a property association box holds more than its entries"));
        meta.ipmas.push_back(ipma);
    }
}

void parseGrpl(const QByteArray& data, const Box& grpl, Meta& meta)
{
    for (const Box& child : parseBoxes(data, grpl.payload, grpl.end, false)) {
        Reader r(data, child.payload, child.end);
        r.skip(4 + 4); // version, flags, group id
        const u32 count = r.u32();
        std::vector<u32> ids;
        for (u32 i = 0; i < count; ++i)
            ids.push_back(r.u32());
        meta.groups.push_back(ids);
    }
}

Meta parseMeta(const QByteArray& data, const Box& metaBox)
{
    Meta meta;
    Reader r(data, metaBox.payload, metaBox.end);
    meta.version = r.u8();
    meta.flags = u32(r.read(3));
    if (meta.version != 0)
        refuse(QStringLiteral("a meta box of version %1").arg(meta.version));
    meta.children = parseBoxes(data, r.pos(), metaBox.end, false);
    bool iinf = false, iloc = false, pitm = false, pict = false;
    std::set<QByteArray> seen;
    for (const Box& child : meta.children) {
        const QByteArray& t = child.type;
        if (t != "free" && t != "skip" && !seen.insert(t).second)
            refuse(QStringLiteral("two '%1' boxes in the meta box").arg(IsoBoxReader::typeName(t)));
        if (t == "hdlr") {
            Reader h(data, child.payload, child.end);
            h.skip(8);
            pict = h.fourcc() == "pict";
        } else if (t == "pitm") {
            Reader p(data, child.payload, child.end);
            const u32 version = p.u8();
            p.skip(3);
            meta.primary = version == 0 ? p.u16() : p.u32();
            pitm = true;
        } else if (t == "iinf") {
            parseIinf(data, child, meta);
            iinf = true;
        } else if (t == "iloc") {
            parseIloc(data, child, meta);
            iloc = true;
        } else if (t == "iref") {
            parseIref(data, child, meta);
        } else if (t == "iprp") {
            parseIprp(data, child, meta);
        } else if (t == "idat") {
            meta.hasIdat = true;
            meta.idat = data.mid(qsizetype(child.payload), qsizetype(child.end - child.payload));
        } else if (t == "grpl") {
            parseGrpl(data, child, meta);
        } else if (t != "dinf" && t != "free" && t != "skip") {
            refuse(QStringLiteral("the meta box holds a '%1' box").arg(IsoBoxReader::typeName(t)));
        }
    }
    if (!iinf || !iloc || !pitm || !pict)
        refuse(QStringLiteral("the meta box lacks the boxes of an image file"));
    return meta;
}

// Byte ranges [begin, end) that are cut out of one area.
using Cuts = std::vector<std::pair<u64, u64>>;

void mergeCuts(Cuts& cuts)
{
    std::sort(cuts.begin(), cuts.end());
    Cuts merged;
    for (const auto& cut : cuts) {
        if (!merged.empty() && cut.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, cut.second);
        else
            merged.push_back(cut);
    }
    cuts = merged;
}

bool overlaps(const Cuts& cuts, u64 begin, u64 end)
{
    for (const auto& cut : cuts) {
        if (begin < cut.second && cut.first < end)
            return true;
    }
    return false;
}

u64 cutBefore(const Cuts& cuts, u64 position)
{
    u64 total = 0;
    for (const auto& cut : cuts) {
        if (cut.second <= position)
            total += cut.second - cut.first;
    }
    return total;
}

QByteArray withoutCuts(const QByteArray& data, u64 begin, u64 end, const Cuts& cuts)
{
    QByteArray out;
    u64 at = begin;
    for (const auto& cut : cuts) {
        if (cut.first >= end || cut.second <= begin)
            continue;
        out.append(data.mid(qsizetype(at), qsizetype(cut.first - at)));
        at = cut.second;
    }
    out.append(data.mid(qsizetype(at), qsizetype(end - at)));
    return out;
}

// Top-level boxes that phones append after the image data and that hold
// nothing but capture information: Samsung's `sefd` (timestamps, capture
// modes, unique ids).
bool isMetadataTrailer(const QByteArray& type)
{
    return type == "sefd";
}

bool isXmp(const Item& item)
{
    return item.type == "mime" && item.contentType.contains("rdf+xml");
}

// Namespaces of fields that describe the picture, its maker or its place.
bool carriesDescriptiveXmp(const QByteArray& packet)
{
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

bool isColorProfile(const QByteArray& data, const Box& property)
{
    if (property.type != "colr" || property.end - property.payload < 4)
        return false;
    const QByteArray kind = data.mid(qsizetype(property.payload), 4);
    return kind == "prof" || kind == "rICC";
}

// The facts a viewer depends on, read by libheif without decoding.
struct Shape
{
    int width = 0, height = 0;
    bool alpha = false;
    int depthImages = 0, auxiliaryImages = 0, thumbnails = 0;
    bool operator==(const Shape&) const = default;
};

std::optional<std::vector<Shape>> shapesOf(const QByteArray& bytes)
{
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), heif_context_free);
    if (!context
        || heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr)
                .code
            != heif_error_Ok)
        return std::nullopt;
    const int count = heif_context_get_number_of_top_level_images(context.get());
    if (count <= 0)
        return std::nullopt;
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_context_get_list_of_top_level_image_IDs(context.get(), ids.data(), count);
    std::vector<Shape> shapes;
    for (heif_item_id id : ids) {
        heif_image_handle* raw = nullptr;
        if (heif_context_get_image_handle(context.get(), id, &raw).code != heif_error_Ok || !raw)
            return std::nullopt;
        std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(raw, heif_image_handle_release);
        Shape shape;
        shape.width = heif_image_handle_get_width(raw);
        shape.height = heif_image_handle_get_height(raw);
        shape.alpha = heif_image_handle_has_alpha_channel(raw) != 0;
        shape.depthImages = heif_image_handle_get_number_of_depth_images(raw);
        shape.auxiliaryImages = heif_image_handle_get_number_of_auxiliary_images(raw, 0);
        shape.thumbnails = heif_image_handle_get_number_of_thumbnails(raw);
        shapes.push_back(shape);
    }
    return shapes;
}

class Rewrite
{
public:
    Rewrite(const QByteArray& data, const HeifBoxRewriter::Options& options)
        : m_data(data)
        , m_options(options)
    {
    }

    QByteArray run(QStringList& removed);

private:
    QByteArray payloadOf(const ItemLocation& location) const;
    void decide(QStringList& removed);
    QByteArray buildMeta(bool final) const;
    QByteArray buildIloc(bool final) const;
    u64 mapFileOffset(u64 offset, u64 length) const;

    const QByteArray& m_data;
    const HeifBoxRewriter::Options& m_options;
    std::vector<Box> m_top;
    Meta m_meta;
    std::set<u32> m_removed;
    std::map<u32, QByteArray> m_replaced; // item id -> new payload
    std::set<size_t> m_droppedProperties; // 0-based ipco indices
    std::set<size_t> m_droppedTop; // top-level metadata trailers that go
    std::vector<Cuts> m_mdatCuts; // per top-level box index
    Cuts m_idatCuts;
    // Layout of the new file, set by the first pass.
    std::vector<u64> m_newPayloadStart; // per top-level box
    u64 m_appendedAt = 0; // where new payloads start in the new file (last mdat)
    u64 m_idatAppendedAt = 0; // the same inside the new idat
    std::map<u32, u64> m_replacedOffset; // relative to the appended area
    size_t m_lastMdat = 0;
};

QByteArray Rewrite::payloadOf(const ItemLocation& location) const
{
    QByteArray out;
    for (const Extent& extent : location.extents) {
        if (extent.length == 0)
            continue;
        const QByteArray& area = location.method == 0 ? m_data : m_meta.idat;
        if (extent.offset > u64(area.size()) || extent.length > u64(area.size()) - extent.offset)
            refuse(QStringLiteral("an item's data reaches past its area"));
        out.append(area.mid(qsizetype(extent.offset), qsizetype(extent.length)));
    }
    return out;
}

void Rewrite::decide(QStringList& removed)
{
    std::set<u32> auxiliary, imageTargets;
    std::map<u32, std::vector<u32>> describes;
    for (const Reference& reference : m_meta.references) {
        if (reference.type == "auxl")
            auxiliary.insert(reference.from);
        if (reference.type == "cdsc")
            describes[reference.from].insert(describes[reference.from].end(), reference.to.begin(), reference.to.end());
        if (reference.type == "dimg" || reference.type == "auxl" || reference.type == "thmb"
            || reference.type == "base")
            imageTargets.insert(reference.to.begin(), reference.to.end());
    }
    static const std::set<QByteArray> kMetadataTypes = {"Exif", "mime", "uri ", "iptc", "xml "};
    for (const Item& item : m_meta.items) {
        const bool described = describes.count(item.id) > 0;
        if (!described && !kMetadataTypes.count(item.type))
            continue;
        if (item.id == m_meta.primary || imageTargets.count(item.id) || auxiliary.count(item.id))
            continue;
        bool onlyAuxiliary = described;
        for (u32 target : describes[item.id])
            onlyAuxiliary = onlyAuxiliary && auxiliary.count(target) > 0;
        const auto location = m_meta.locations.find(item.id);
        const QByteArray payload = location == m_meta.locations.end() ? QByteArray() : payloadOf(location->second);

        bool drop = false;
        if (m_options.removeAllMetadata)
            drop = !(onlyAuxiliary && isXmp(item) && !carriesDescriptiveXmp(payload));
        else if (m_options.removeXmp && isXmp(item))
            drop = !onlyAuxiliary || carriesDescriptiveXmp(payload);
        bool primary = false;
        for (u32 target : describes[item.id])
            primary = primary || target == m_meta.primary;
        if (!drop && isXmp(item) && m_options.editXmp && location != m_meta.locations.end()) {
            const auto edited = m_options.editXmp(payload, primary);
            if (edited && edited->isEmpty())
                drop = true;
            else if (edited && *edited != payload)
                m_replaced[item.id] = *edited;
        }
        if (!drop && item.type == "Exif" && m_options.editExif && location != m_meta.locations.end()
            && !payload.isEmpty()) {
            if (payload.size() < 4)
                refuse(QStringLiteral("an Exif item too short for its header"));
            const u64 skip = (u64(quint8(payload[0])) << 24) | (u64(quint8(payload[1])) << 16)
                | (u64(quint8(payload[2])) << 8) | u64(quint8(payload[3]));
            if (skip > u64(payload.size()) - 4)
                refuse(QStringLiteral("an Exif item whose header points past its data"));
            const auto edited = m_options.editExif(payload.mid(qsizetype(4 + skip)), primary);
            if (edited && edited->isEmpty()) {
                drop = true;
            } else if (edited) {
                QByteArray replacement;
                put(replacement, 6, 4);
                replacement.append("Exif\0\0", 6);
                replacement.append(*edited);
                if (replacement != payload)
                    m_replaced[item.id] = replacement;
            }
        }
        if (drop) {
            m_removed.insert(item.id);
            const QString name = readableName(item);
            if (!removed.contains(name))
                removed.append(name);
        }
    }

    if (m_options.removeColorProfiles) {
        for (size_t i = 0; i < m_meta.properties.size(); ++i) {
            if (isColorProfile(m_data, m_meta.properties[i]))
                m_droppedProperties.insert(i);
        }
        if (!m_droppedProperties.empty())
            removed.append(QStringLiteral("ICC Profile"));
    }

    // What stays must not lean on what goes.
    if (m_removed.count(m_meta.primary))
        refuse(QStringLiteral("the primary item would be removed"));
    for (const Reference& reference : m_meta.references) {
        if (m_removed.count(reference.from))
            continue;
        for (u32 to : reference.to) {
            if (m_removed.count(to))
                refuse(QStringLiteral("an item that stays refers to a metadata item"));
        }
    }
    for (const auto& group : m_meta.groups) {
        for (u32 id : group) {
            if (m_removed.count(id))
                refuse(QStringLiteral("a metadata item belongs to an entity group"));
        }
    }
}

u64 Rewrite::mapFileOffset(u64 offset, u64 length) const
{
    if (length == 0)
        refuse(QStringLiteral("an item extent without a length"));
    for (size_t i = 0; i < m_top.size(); ++i) {
        const Box& b = m_top[i];
        if (b.type != "mdat" || offset < b.payload || offset > b.end || length > b.end - offset)
            continue;
        if (overlaps(m_mdatCuts[i], offset, offset + length))
            refuse(QStringLiteral("item data shared between a metadata item and one that stays"));
        return m_newPayloadStart[i] + (offset - b.payload) - cutBefore(m_mdatCuts[i], offset);
    }
    refuse(QStringLiteral("item data outside the media data"));
}

QByteArray Rewrite::buildIloc(bool final) const
{
    const u32 v = m_meta.ilocVersion;
    QByteArray p = fullBoxHeader(v, 0);
    put(p, (m_meta.offsetSize << 4) | m_meta.lengthSize, 1);
    put(p, (m_meta.baseOffsetSize << 4) | (v >= 1 ? m_meta.indexSize : 0), 1);
    u32 count = 0;
    for (const auto& [id, location] : m_meta.locations)
        count += m_removed.count(id) ? 0 : 1;
    put(p, count, v < 2 ? 2 : 4);
    const auto fits = [](u64 value, u32 size) { return size == 8 || value <= 0xffffffffULL; };
    for (const auto& [id, location] : m_meta.locations) {
        if (m_removed.count(id))
            continue;
        put(p, id, v < 2 ? 2 : 4);
        if (v >= 1)
            put(p, location.method, 2);
        put(p, 0, 2);
        std::vector<Extent> extents = location.extents;
        const auto replaced = m_replaced.find(id);
        if (replaced != m_replaced.end()) {
            const u64 at = final ? (location.method == 0 ? m_appendedAt : m_idatAppendedAt) + m_replacedOffset.at(id)
                                 : 0;
            extents = {Extent{at, u64(replaced->second.size())}};
        } else {
            for (Extent& extent : extents) {
                if (!final)
                    extent.offset = 0;
                else if (location.method == 0)
                    extent.offset = mapFileOffset(extent.offset, extent.length);
                else if (extent.length == 0)
                    refuse(QStringLiteral("an item extent without a length"));
                else
                    extent.offset -= cutBefore(m_idatCuts, extent.offset);
            }
        }
        // Offsets are written whole into the extents; the base is 0 unless
        // there is no extent offset field to carry them.
        const bool inBase = m_meta.offsetSize == 0;
        if (inBase && (m_meta.baseOffsetSize == 0 || extents.size() != 1))
            refuse(QStringLiteral("an item location that cannot carry its new offset"));
        const u64 base = inBase ? extents.front().offset : 0;
        if (!fits(base, m_meta.baseOffsetSize))
            refuse(QStringLiteral("a new offset does not fit its field"));
        put(p, base, int(m_meta.baseOffsetSize));
        put(p, extents.size(), 2);
        for (const Extent& extent : extents) {
            if (v >= 1 && m_meta.indexSize > 0)
                put(p, 0, int(m_meta.indexSize));
            if (!inBase) {
                if (!fits(extent.offset, m_meta.offsetSize))
                    refuse(QStringLiteral("a new offset does not fit its field"));
                put(p, extent.offset, int(m_meta.offsetSize));
            }
            if (m_meta.lengthSize == 0 || !fits(extent.length, m_meta.lengthSize))
                refuse(QStringLiteral("a new length does not fit its field"));
            put(p, extent.length, int(m_meta.lengthSize));
        }
    }
    return box("iloc", p);
}

QByteArray Rewrite::buildMeta(bool final) const
{
    QByteArray p = fullBoxHeader(m_meta.version, m_meta.flags);
    for (const Box& child : m_meta.children) {
        const QByteArray original = m_data.mid(qsizetype(child.start), qsizetype(child.end - child.start));
        if (child.type == "iinf") {
            QByteArray q = fullBoxHeader(m_meta.iinfVersion, 0);
            u32 count = 0;
            QByteArray entries;
            for (const Item& item : m_meta.items) {
                if (m_removed.count(item.id))
                    continue;
                ++count;
                entries.append(item.infe);
            }
            put(q, count, m_meta.iinfVersion == 0 ? 2 : 4);
            p.append(box("iinf", q + entries));
        } else if (child.type == "iloc") {
            p.append(buildIloc(final));
        } else if (child.type == "iref") {
            QByteArray q = fullBoxHeader(m_meta.irefVersion, 0);
            const int idSize = m_meta.irefVersion == 0 ? 2 : 4;
            bool any = false;
            for (const Reference& reference : m_meta.references) {
                if (m_removed.count(reference.from))
                    continue;
                any = true;
                QByteArray r;
                put(r, reference.from, idSize);
                put(r, reference.to.size(), 2);
                for (u32 to : reference.to)
                    put(r, to, idSize);
                q.append(box(reference.type, r));
            }
            // No references left: no reference box either.
            if (any)
                p.append(box("iref", q));
        } else if (child.type == "iprp") {
            QByteArray ipco;
            std::vector<u32> newIndex(m_meta.properties.size() + 1, 0);
            u32 next = 1;
            for (size_t i = 0; i < m_meta.properties.size(); ++i) {
                if (m_droppedProperties.count(i))
                    continue;
                newIndex[i + 1] = next++;
                const Box& b = m_meta.properties[i];
                ipco.append(m_data.mid(qsizetype(b.start), qsizetype(b.end - b.start)));
            }
            QByteArray q = box("ipco", ipco);
            for (const Ipma& ipma : m_meta.ipmas) {
                QByteArray r = fullBoxHeader(ipma.version, ipma.flags);
                QByteArray entries;
                u32 count = 0;
                for (const Association& association : ipma.entries) {
                    if (m_removed.count(association.item))
                        continue;
                    ++count;
                    put(entries, association.item, ipma.version < 1 ? 2 : 4);
                    QByteArray list;
                    u32 n = 0;
                    for (const auto& [essential, index] : association.properties) {
                        if (index != 0 && newIndex[index] == 0)
                            continue;
                        ++n;
                        const u32 bits = (ipma.flags & 1) ? 15 : 7;
                        put(list, (u32(essential) << bits) | (index == 0 ? 0 : newIndex[index]),
                            (ipma.flags & 1) ? 2 : 1);
                    }
                    put(entries, n, 1);
                    entries.append(list);
                }
                put(r, count, 4);
                q.append(box("ipma", r + entries));
            }
            p.append(box("iprp", q));
        } else if (child.type == "idat") {
            QByteArray idat = withoutCuts(m_meta.idat, 0, u64(m_meta.idat.size()), m_idatCuts);
            for (const auto& [id, payload] : m_replaced) {
                if (m_meta.locations.at(id).method == 1)
                    idat.append(payload);
            }
            p.append(box("idat", idat));
        } else {
            p.append(original);
        }
    }
    return box("meta", p);
}

QByteArray Rewrite::run(QStringList& removed)
{
    m_top = parseBoxes(m_data, 0, u64(m_data.size()), true);
    if (m_top.empty() || m_top.front().type != "ftyp")
        refuse(QStringLiteral("the file does not start with a file-type box"));
    const Box* metaBox = nullptr;
    for (size_t i = 0; i < m_top.size(); ++i) {
        const QByteArray& t = m_top[i].type;
        if (t == "meta") {
            if (metaBox)
                refuse(QStringLiteral("two meta boxes"));
            metaBox = &m_top[i];
        } else if (t == "mdat") {
            m_lastMdat = i;
        } else if (t == "moov") {
            refuse(QStringLiteral("an image sequence, whose sample offsets are not rewritten"));
        } else if (isMetadataTrailer(t) && m_options.removeAllMetadata) {
            m_droppedTop.insert(i);
        }
        // Any other box is no part of the item structure and is copied as
        // it is; item data inside one is refused when offsets are mapped.
    }
    if (!metaBox)
        refuse(QStringLiteral("no meta box"));
    m_meta = parseMeta(m_data, *metaBox);
    for (const auto& [id, location] : m_meta.locations) {
        if (location.method == 1 && !m_meta.hasIdat)
            refuse(QStringLiteral("item data in an item data box that is not there"));
    }

    decide(removed);
    if (!m_droppedTop.empty())
        removed.append(QStringLiteral("Samsung Trailer"));
    if (m_removed.empty() && m_replaced.empty() && m_droppedProperties.empty() && m_droppedTop.empty())
        return m_data;

    // Cut the removed and replaced items' bytes out of their areas.
    m_mdatCuts.assign(m_top.size(), Cuts());
    for (const auto& [id, location] : m_meta.locations) {
        if (!m_removed.count(id) && !m_replaced.count(id))
            continue;
        for (const Extent& extent : location.extents) {
            if (extent.length == 0)
                continue;
            if (location.method == 1) {
                if (extent.offset > u64(m_meta.idat.size()) || extent.length > u64(m_meta.idat.size()) - extent.offset)
                    refuse(QStringLiteral("an item's data reaches past its area"));
                m_idatCuts.push_back({extent.offset, extent.offset + extent.length});
                continue;
            }
            bool placed = false;
            for (size_t i = 0; i < m_top.size() && !placed; ++i) {
                const Box& b = m_top[i];
                if (b.type == "mdat" && extent.offset >= b.payload && extent.offset <= b.end
                    && extent.length <= b.end - extent.offset) {
                    m_mdatCuts[i].push_back({extent.offset, extent.offset + extent.length});
                    placed = true;
                }
            }
            if (!placed)
                refuse(QStringLiteral("metadata outside the media data"));
        }
    }
    for (Cuts& cuts : m_mdatCuts)
        mergeCuts(cuts);
    mergeCuts(m_idatCuts);
    for (const auto& [id, location] : m_meta.locations) {
        if (m_removed.count(id) || m_replaced.count(id) || location.method != 1)
            continue;
        for (const Extent& extent : location.extents) {
            if (overlaps(m_idatCuts, extent.offset, extent.offset + extent.length))
                refuse(QStringLiteral("item data shared between a metadata item and one that stays"));
        }
    }
    u64 appended = 0, idatAppended = 0;
    for (const auto& [id, payload] : m_replaced) {
        if (m_meta.locations.at(id).method == 0) {
            if (m_top[m_lastMdat].type != "mdat")
                refuse(QStringLiteral("no media data to hold the edited Exif"));
            m_replacedOffset[id] = appended;
            appended += u64(payload.size());
        } else {
            m_replacedOffset[id] = idatAppended;
            idatAppended += u64(payload.size());
        }
    }
    const u64 idatKept = u64(m_meta.idat.size()) - cutBefore(m_idatCuts, u64(m_meta.idat.size()));
    m_idatAppendedAt = idatKept;

    // First pass: sizes only (field widths do not depend on the values).
    const u64 metaSize = u64(buildMeta(false).size());
    m_newPayloadStart.assign(m_top.size(), 0);
    u64 at = 0;
    for (size_t i = 0; i < m_top.size(); ++i) {
        const Box& b = m_top[i];
        if (m_droppedTop.count(i)) {
            continue;
        } else if (b.type == "meta") {
            at += metaSize;
        } else if (b.type == "mdat") {
            u64 payload = (b.end - b.payload) - cutBefore(m_mdatCuts[i], b.end);
            if (i == m_lastMdat)
                payload += appended;
            const u64 header = payload + 8 > 0xffffffffULL ? 16 : 8;
            m_newPayloadStart[i] = at + header;
            if (i == m_lastMdat)
                m_appendedAt = at + header + payload - appended;
            at += header + payload;
        } else {
            at += b.end - b.start;
        }
    }

    QByteArray out;
    out.reserve(qsizetype(at));
    for (size_t i = 0; i < m_top.size(); ++i) {
        const Box& b = m_top[i];
        if (m_droppedTop.count(i)) {
            continue;
        } else if (b.type == "meta") {
            const QByteArray meta = buildMeta(true);
            if (u64(meta.size()) != metaSize)
                refuse(QStringLiteral("the rebuilt meta box changed its size"));
            out.append(meta);
        } else if (b.type == "mdat") {
            QByteArray payload = withoutCuts(m_data, b.payload, b.end, m_mdatCuts[i]);
            if (i == m_lastMdat) {
                for (const auto& [id, replacement] : m_replaced) {
                    if (m_meta.locations.at(id).method == 0)
                        payload.append(replacement);
                }
            }
            out.append(box("mdat", payload));
        } else {
            out.append(m_data.mid(qsizetype(b.start), qsizetype(b.end - b.start)));
        }
    }
    if (u64(out.size()) != at)
        refuse(QStringLiteral("the new file does not have the planned size"));
    return out;
}

} // namespace

bool HeifBoxRewriter::isHeifFamily(const QByteArray& bytes)
{
    if (bytes.size() < 16 || bytes.mid(4, 4) != "ftyp")
        return false;
    const u64 size = (u64(quint8(bytes[0])) << 24) | (u64(quint8(bytes[1])) << 16) | (u64(quint8(bytes[2])) << 8)
        | u64(quint8(bytes[3]));
    if (size < 16 || size > u64(bytes.size()))
        return false;
    static const std::set<QByteArray> kBrands = {"mif1", "mif2", "msf1", "heic", "heix", "heim", "heis",
                                                 "hevc", "hevx", "avif", "avis", "miaf", "avci"};
    if (kBrands.count(bytes.mid(8, 4)))
        return true;
    for (u64 at = 16; at + 4 <= size; at += 4) {
        if (kBrands.count(bytes.mid(qsizetype(at), 4)))
            return true;
    }
    return false;
}

HeifBoxRewriter::Result HeifBoxRewriter::rewrite(const QByteArray& bytes, const Options& options)
{
    Result result;
    if (!isHeifFamily(bytes)) {
        result.reason = QStringLiteral("not a HEIF or AVIF file");
        return result;
    }
    result.reason = IsoBoxReader::refusalOf([&] {
        QStringList removed;
        Rewrite rewrite(bytes, options);
        QByteArray out = rewrite.run(removed);
        if (out.size() != bytes.size() || out != bytes) {
            // The new file must take itself apart the same way, and libheif
            // must see the same images in it.
            QStringList ignored;
            const HeifBoxRewriter::Options none;
            Rewrite again(out, none);
            again.run(ignored);
            const auto before = shapesOf(bytes);
            const auto after = shapesOf(out);
            if (!before || !after || *before != *after)
                refuse(QStringLiteral("the rewritten file does not show the same images"));
        }
        result.bytes = std::move(out);
        result.removed = removed;
    });
    return result;
}
