/*
 * Parses the payload of a HEIF meta box into one HeifMeta. parse reads the box's version and
 * flags, then walks its children once and hands iinf, iloc, iref, iprp and grpl to their own
 * parsers, each filling its part of the HeifMeta passed by reference; pitm, hdlr and idat are read
 * inline. Every read goes through an IsoBoxReader bounded to one box's payload and end. Counts,
 * versions, field widths, duplicates and trailing bytes are checked against the data, and
 * refuseBoxFile is called on anything outside the handled subset or when iinf, iloc, pitm or a
 * pict handler is missing.
 */
#include "platform/private/HeifMetaParser.h"

#include <QString>

#include <set>

namespace {

using u64 = std::uint64_t;
using u32 = std::uint32_t;
using Reader = IsoBoxReader;
using Item = HeifMeta::Item;

// Widths in iloc are byte counts taken from 4-bit nibbles. Only 0 (field left out), 4 and 8 pass,
// so a nibble of 1, 2 or anything other than these makes the caller refuse the box.
bool validFieldSize(u32 size)
{
    return size == 0 || size == 4 || size == 8;
}

} // namespace

void HeifMetaParser::parseIinf(const QByteArray& data, const IsoBox& iinf, HeifMeta& meta)
{
    Reader r(data, iinf.payload, iinf.end);
    // The full-box header is one version byte and three flag bytes. The flags are skipped. Version
    // 0 gives a 16-bit entry count, and any later version a 32-bit one.
    meta.iinfVersion = r.u8();
    r.skip(3);
    const u32 count = meta.iinfVersion == 0 ? r.u16() : r.u32();
    const auto children = IsoBoxReader::boxes(data, r.pos(), iinf.end, false);
    // The declared count must equal the number of child boxes actually found. A short or padded
    // list is refused instead of being trusted either way.
    if (children.size() != count)
        refuseBoxFile(QStringLiteral("the item list does not hold as many entries as it says"));
    for (const IsoBox& child : children) {
        if (child.type != "infe")
            refuseBoxFile(QStringLiteral("the item list holds a '%1' box").arg(IsoBoxReader::typeName(child.type)));
        Reader e(data, child.payload, child.end);
        const u32 version = e.u8();
        e.skip(3);
        // Only infe versions 2 and 3 are accepted, because they carry an item type. Version 2
        // holds a 16-bit id and version 3 a 32-bit one.
        if (version < 2 || version > 3)
            refuseBoxFile(QStringLiteral("an item entry of version %1").arg(version));
        Item item;
        item.id = version == 2 ? e.u16() : e.u32();
        // A nonzero protection index marks the item's data as protected, which cannot be
        // rewritten, so such an item is refused.
        if (e.u16() != 0)
            refuseBoxFile(QStringLiteral("a protected item"));
        item.type = e.fourcc();
        // The name is read only to move past it. A mime item's content type follows it, while the
        // content encoding after that is left unread.
        e.cString(); // name
        if (item.type == "mime")
            item.contentType = e.cString();
        // The whole infe box, header included, is kept byte for byte so the rewriter can write it
        // again without re-encoding it.
        item.infe = data.mid(qsizetype(child.start), qsizetype(child.end - child.start));
        // A linear scan over the items stored so far. The first repeat of an id is refused.
        for (const Item& other : meta.items) {
            if (other.id == item.id)
                refuseBoxFile(QStringLiteral("two items share an id"));
        }
        meta.items.push_back(item);
    }
}

void HeifMetaParser::parseIloc(const QByteArray& data, const IsoBox& iloc, HeifMeta& meta)
{
    Reader r(data, iloc.payload, iloc.end);
    meta.ilocVersion = r.u8();
    r.skip(3);
    if (meta.ilocVersion > 2)
        refuseBoxFile(QStringLiteral("an item location box of version %1").arg(meta.ilocVersion));
    // The first byte packs two widths. For example, 0x44 gives an offsetSize of 4 and a lengthSize
    // of 4.
    const u32 sizes = r.u8();
    meta.offsetSize = sizes >> 4;
    meta.lengthSize = sizes & 0xf;
    const u32 more = r.u8();
    meta.baseOffsetSize = more >> 4;
    // In version 0 the low nibble is reserved, so indexSize stays 0 there.
    meta.indexSize = meta.ilocVersion >= 1 ? (more & 0xf) : 0;
    if (!validFieldSize(meta.offsetSize) || !validFieldSize(meta.lengthSize) || !validFieldSize(meta.baseOffsetSize)
        || !validFieldSize(meta.indexSize))
        refuseBoxFile(QStringLiteral("an item location box with odd field sizes"));
    const u32 count = meta.ilocVersion < 2 ? r.u16() : r.u32();
    for (u32 i = 0; i < count; ++i) {
        HeifMeta::ItemLocation location;
        location.id = meta.ilocVersion < 2 ? r.u16() : r.u32();
        if (meta.ilocVersion >= 1)
            location.method = r.u16() & 0xf;
        if (location.method > 1)
            refuseBoxFile(QStringLiteral("item data built from other items"));
        // A nonzero data reference index points outside this file.
        if (r.u16() != 0)
            refuseBoxFile(QStringLiteral("item data in another file"));
        const u64 base = r.read(int(meta.baseOffsetSize));
        const u32 extents = r.u16();
        for (u32 k = 0; k < extents; ++k) {
            if (meta.indexSize > 0 && r.read(int(meta.indexSize)) != 0)
                refuseBoxFile(QStringLiteral("an item extent with an index"));
            const u64 offset = r.read(int(meta.offsetSize));
            const u64 length = r.read(int(meta.lengthSize));
            // A length of 0 stands for "to the end"; only metadata items, which
            // are dropped or rewritten whole, may have one (some writers leave
            // an emptied Exif item so).
            if (offset > ~u64(0) - base || base + offset > ~u64(0) - length)
                refuseBoxFile(QStringLiteral("an item extent past any file size"));
            location.extents.push_back({base + offset, length});
        }
        // With no offset field, every extent starts at the base, so two or more would overlap.
        if (meta.offsetSize == 0 && location.extents.size() > 1)
            refuseBoxFile(QStringLiteral("several extents at one place"));
        if (meta.locations.count(location.id))
            refuseBoxFile(QStringLiteral("an item located twice"));
        meta.locations[location.id] = location;
    }
    // Any bytes left after the declared entries are refused rather than ignored.
    if (!r.atEnd())
        refuseBoxFile(QStringLiteral("the item location box holds more than its entries"));
}

void HeifMetaParser::parseIref(const QByteArray& data, const IsoBox& iref, HeifMeta& meta)
{
    Reader r(data, iref.payload, iref.end);
    // Set before the version check, so the flag records that an iref box was met at all.
    meta.hasIref = true;
    meta.irefVersion = r.u8();
    r.skip(3);
    if (meta.irefVersion > 1)
        refuseBoxFile(QStringLiteral("an item reference box of version %1").arg(meta.irefVersion));
    // Each child box is one reference whose box type (for example cdsc or auxl) becomes
    // reference.type. It holds a from id, a 16-bit count and that many target ids, each 2 bytes in
    // version 0 and 4 bytes in version 1.
    const int idSize = meta.irefVersion == 0 ? 2 : 4;
    for (const IsoBox& child : IsoBoxReader::boxes(data, r.pos(), iref.end, false)) {
        Reader c(data, child.payload, child.end);
        HeifMeta::Reference reference;
        reference.type = child.type;
        reference.from = u32(c.read(idSize));
        const u32 count = c.u16();
        for (u32 i = 0; i < count; ++i)
            reference.to.push_back(u32(c.read(idSize)));
        if (!c.atEnd())
            refuseBoxFile(QStringLiteral("an item reference holds more than its entries"));
        meta.references.push_back(reference);
    }
}

void HeifMetaParser::parseIprp(const QByteArray& data, const IsoBox& iprp, HeifMeta& meta)
{
    const auto children = IsoBoxReader::boxes(data, iprp.payload, iprp.end, false);
    // ipco must come first because the ipma indices that follow are checked against its children.
    if (children.empty() || children.front().type != "ipco")
        refuseBoxFile(QStringLiteral("the item properties do not start with their container"));
    // ipcoStart is the start of the whole ipco box, header included, recorded for the rewriter.
    meta.ipcoStart = children.front().start;
    meta.properties = IsoBoxReader::boxes(data, children.front().payload, children.front().end, false);
    for (size_t i = 1; i < children.size(); ++i) {
        if (children[i].type != "ipma")
            refuseBoxFile(
                QStringLiteral("the item properties hold a '%1' box").arg(IsoBoxReader::typeName(children[i].type)));
        Reader r(data, children[i].payload, children[i].end);
        HeifMeta::Ipma ipma;
        ipma.version = r.u8();
        ipma.flags = u32(r.read(3));
        if (ipma.version > 1)
            refuseBoxFile(QStringLiteral("a property association box of version %1").arg(ipma.version));
        const u32 count = r.u32();
        for (u32 k = 0; k < count; ++k) {
            HeifMeta::Association association;
            association.item = ipma.version < 1 ? r.u16() : r.u32();
            const u32 n = r.u8();
            for (u32 j = 0; j < n; ++j) {
                // Flag bit 0 picks 16-bit entries with a 15-bit index, otherwise 8-bit entries
                // with a 7-bit index. The top bit is the essential flag. For example, with flags 0
                // the value 0x83 gives index 3, essential.
                const u32 value = (ipma.flags & 1) ? r.u16() : r.u8();
                const u32 bits = (ipma.flags & 1) ? 15 : 7;
                const u32 index = value & ((1u << bits) - 1);
                // Indices are 1-based, so index == properties.size() names the last property, and
                // index 0 also passes this check.
                if (index > meta.properties.size())
                    refuseBoxFile(QStringLiteral("an item is given a property that does not exist"));
                association.properties.push_back({(value >> bits) != 0, index});
            }
            ipma.entries.push_back(association);
        }
        if (!r.atEnd())
            refuseBoxFile(QStringLiteral("a property association box holds more than its entries"));
        meta.ipmas.push_back(ipma);
    }
}

void HeifMetaParser::parseGrpl(const QByteArray& data, const IsoBox& grpl, HeifMeta& meta)
{
    for (const IsoBox& child : IsoBoxReader::boxes(data, grpl.payload, grpl.end, false)) {
        Reader r(data, child.payload, child.end);
        // Each child is an entity group box. Its group type (the box type) and group id are not
        // kept, only the list of entity ids.
        r.skip(4 + 4); // version, flags, group id
        const u32 count = r.u32();
        std::vector<u32> ids;
        for (u32 i = 0; i < count; ++i)
            ids.push_back(r.u32());
        meta.groups.push_back(ids);
    }
}

HeifMeta HeifMetaParser::parse(const QByteArray& data, const IsoBox& metaBox)
{
    HeifMeta meta;
    Reader r(data, metaBox.payload, metaBox.end);
    meta.version = r.u8();
    // The flags are stored alongside the version, presumably so a rewrite can reproduce them; only
    // version 0 is accepted.
    meta.flags = u32(r.read(3));
    if (meta.version != 0)
        refuseBoxFile(QStringLiteral("a meta box of version %1").arg(meta.version));
    meta.children = IsoBoxReader::boxes(data, r.pos(), metaBox.end, false);
    bool iinf = false, iloc = false, pitm = false, pict = false;
    std::set<QByteArray> seen;
    for (const IsoBox& child : meta.children) {
        const QByteArray& t = child.type;
        // Each box type may appear once, except for free and skip padding.
        if (t != "free" && t != "skip" && !seen.insert(t).second)
            refuseBoxFile(QStringLiteral("two '%1' boxes in the meta box").arg(IsoBoxReader::typeName(t)));
        if (t == "hdlr") {
            Reader h(data, child.payload, child.end);
            // The handler box skips 4 bytes of version and flags plus 4 pre-defined bytes before
            // the handler type. Only a pict handler marks an image file.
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
            // Only the payload is kept, so method-1 extent offsets index straight into meta.idat.
            meta.idat = data.mid(qsizetype(child.payload), qsizetype(child.end - child.payload));
        } else if (t == "grpl") {
            parseGrpl(data, child, meta);
        } else if (t != "dinf" && t != "free" && t != "skip") {
            refuseBoxFile(QStringLiteral("the meta box holds a '%1' box").arg(IsoBoxReader::typeName(t)));
        }
    }
    if (!iinf || !iloc || !pitm || !pict)
        refuseBoxFile(QStringLiteral("the meta box lacks the boxes of an image file"));
    return meta;
}
