/*
 * Rewrites a HEIF file without the items, properties and top-level trailers that HeifRemovalPolicy
 * takes out, and adds the new payloads of replaced items. run() keeps a fixed order. readStructure
 * parses the top level and the meta box, and the policy decides. cutItemData records the byte
 * ranges to cut from each mdat and from idat, and placeReplacements gives each replacement a slot.
 * buildMeta then runs once with placeholder offsets to learn the meta box's size, planLayout
 * places every box, and assemble builds meta again with the real offsets. Field widths come from
 * the parsed meta and never from the values, so both builds must come out the same size.
 */
#include "platform/private/HeifFileRebuilder.h"

#include "platform/private/HeifMetaParser.h"
#include "platform/private/IsoBoxWriter.h"

#include <QString>

namespace {

using u64 = std::uint64_t;
using u32 = std::uint32_t;
using Box = IsoBox;
using Extent = HeifMeta::Extent;

} // namespace

HeifFileRebuilder::HeifFileRebuilder(const QByteArray& data, const HeifBoxRewriter::Options& options)
    : m_data(data)
    , m_options(options)
{
}

QByteArray HeifFileRebuilder::run(QStringList& removed)
{
    readStructure();
    m_decision = HeifRemovalPolicy::decide(m_data, m_meta, m_options, removed);
    // One name stands for all dropped top-level boxes together, however many there are.
    if (!m_droppedTop.empty())
        removed.append(QStringLiteral("Samsung Trailer"));
    // With nothing to drop, remove or replace, the input is returned as it is and no rewrite
    // happens.
    if (m_decision.removed.empty() && m_decision.replaced.empty() && m_decision.droppedProperties.empty()
        && m_droppedTop.empty())
        return m_data;

    // Cuts must be known before placeReplacements, which measures the kept idat from them, and
    // before planLayout, which shrinks each mdat by them.
    cutItemData();
    const u64 appended = placeReplacements();
    // First pass: sizes only (field widths do not depend on the values).
    const u64 metaSize = u64(buildMeta(false).size());
    const u64 size = planLayout(metaSize, appended);
    // assemble builds meta a second time with final offsets and refuses if its size differs from
    // this first pass.
    return assemble(metaSize, size);
}

void HeifFileRebuilder::readStructure()
{
    m_top = IsoBoxReader::boxes(m_data, 0, u64(m_data.size()), true);
    // The file has to open with ftyp; every later step assumes the top level was read from offset
    // 0.
    if (m_top.empty() || m_top.front().type != "ftyp")
        refuseBoxFile(QStringLiteral("the file does not start with a file-type box"));
    const Box* metaBox = nullptr;
    for (size_t i = 0; i < m_top.size(); ++i) {
        const QByteArray& t = m_top[i].type;
        if (t == "meta") {
            if (metaBox)
                refuseBoxFile(QStringLiteral("two meta boxes"));
            metaBox = &m_top[i];
        } else if (t == "mdat") {
            // Keeps the index of the last mdat. With no mdat it stays 0, the ftyp, and
            // placeReplacements refuses when a replacement needs mdat space.
            m_lastMdat = i;
        } else if (t == "moov") {
            refuseBoxFile(QStringLiteral("an image sequence, whose sample offsets are not rewritten"));
        } else if (HeifRemovalPolicy::dropsTopLevelBox(t, m_options)) {
            m_droppedTop.insert(i);
        }
        // Any other box is no part of the item structure and is copied as
        // it is; item data inside one is refused when offsets are mapped.
    }
    if (!metaBox)
        refuseBoxFile(QStringLiteral("no meta box"));
    m_meta = HeifMetaParser::parse(m_data, *metaBox);
    // Method 1 means the extents are offsets inside idat, so an idat box must exist for them.
    for (const auto& [id, location] : m_meta.locations) {
        if (location.method == 1 && !m_meta.hasIdat)
            refuseBoxFile(QStringLiteral("item data in an item data box that is not there"));
    }
}

// Only removed and replaced items have bytes cut; kept items are checked against the cuts
// afterwards.
void HeifFileRebuilder::cutItemData()
{
    m_mdatCuts.assign(m_top.size(), ByteRangeCuts());
    for (const auto& [id, location] : m_meta.locations) {
        if (!m_decision.removed.count(id) && !m_decision.replaced.count(id))
            continue;
        for (const Extent& extent : location.extents) {
            // An empty extent has no bytes to cut.
            if (extent.length == 0)
                continue;
            if (location.method == 1) {
                // Written as two comparisons so that offset plus length cannot wrap. Example: with
                // a 100-byte idat, offset 90 and length 20 fail because 20 > 100 − 90.
                if (extent.offset > u64(m_meta.idat.size()) || extent.length > u64(m_meta.idat.size()) - extent.offset)
                    refuseBoxFile(QStringLiteral("an item's data reaches past its area"));
                m_idatCuts.add(extent.offset, extent.offset + extent.length);
                continue;
            }
            bool placed = false;
            // The first mdat whose payload holds the whole extent takes the cut. The end bound is
            // inclusive, so a zero-length tail position still matches.
            for (size_t i = 0; i < m_top.size() && !placed; ++i) {
                const Box& b = m_top[i];
                if (b.type == "mdat" && extent.offset >= b.payload && extent.offset <= b.end
                    && extent.length <= b.end - extent.offset) {
                    m_mdatCuts[i].add(extent.offset, extent.offset + extent.length);
                    placed = true;
                }
            }
            if (!placed)
                refuseBoxFile(QStringLiteral("metadata outside the media data"));
        }
    }
    // Ranges are merged only once all are added, before before() and overlaps() read them.
    for (ByteRangeCuts& cuts : m_mdatCuts)
        cuts.merge();
    m_idatCuts.merge();
    // A kept idat item must not touch bytes that are cut, because its offset could not be mapped
    // into the new idat. Kept items in mdat get the same check in mapFileOffset.
    for (const auto& [id, location] : m_meta.locations) {
        if (m_decision.removed.count(id) || m_decision.replaced.count(id) || location.method != 1)
            continue;
        for (const Extent& extent : location.extents) {
            if (m_idatCuts.overlaps(extent.offset, extent.offset + extent.length))
                refuseBoxFile(QStringLiteral("item data shared between a metadata item and one that stays"));
        }
    }
}

// Slots are relative. Method-0 payloads go one after another at the end of the last mdat, and the
// others go at the end of idat. Example: method-0 replacements of 100 and 40 bytes get offsets 0
// and 100, and 140 is returned. assemble and buildMeta append in this same map order, so the slots
// match the bytes.
u64 HeifFileRebuilder::placeReplacements()
{
    u64 appended = 0, idatAppended = 0;
    for (const auto& [id, payload] : m_decision.replaced) {
        if (m_meta.locations.at(id).method == 0) {
            if (m_top[m_lastMdat].type != "mdat")
                refuseBoxFile(QStringLiteral("no media data to hold the edited Exif"));
            m_replacedOffset[id] = appended;
            appended += u64(payload.size());
        } else {
            m_replacedOffset[id] = idatAppended;
            idatAppended += u64(payload.size());
        }
    }
    // The idat length after its cuts, where appended payloads begin. Example: a 500-byte idat with
    // 120 bytes cut keeps 380.
    const u64 idatKept = u64(m_meta.idat.size()) - m_idatCuts.before(u64(m_meta.idat.size()));
    m_idatAppendedAt = idatKept;
    return appended;
}

u64 HeifFileRebuilder::planLayout(u64 metaSize, u64 appended)
{
    m_newPayloadStart.assign(m_top.size(), 0);
    u64 at = 0;
    for (size_t i = 0; i < m_top.size(); ++i) {
        const Box& b = m_top[i];
        // Dropped trailers take no space, and later boxes move up.
        if (m_droppedTop.count(i)) {
            continue;
        } else if (b.type == "meta") {
            at += metaSize;
        } else if (b.type == "mdat") {
            // New payload length is the old one less the bytes cut inside it.
            u64 payload = (b.end - b.payload) - m_mdatCuts[i].before(b.end);
            if (i == m_lastMdat)
                payload += appended;
            // An 8-byte header while the box size fits 32 bits, else 16 bytes for the 64-bit size.
            // assemble's final size check catches any difference from IsoBoxWriter's choice.
            const u64 header = payload + 8 > 0xffffffffULL ? 16 : 8;
            m_newPayloadStart[i] = at + header;
            if (i == m_lastMdat)
                m_appendedAt = at + header + payload - appended;
            at += header + payload;
        } else {
            // Every other box keeps its full length and is copied unchanged.
            at += b.end - b.start;
        }
    }
    return at;
}

QByteArray HeifFileRebuilder::assemble(u64 metaSize, u64 size) const
{
    QByteArray out;
    out.reserve(qsizetype(size));
    for (size_t i = 0; i < m_top.size(); ++i) {
        const Box& b = m_top[i];
        if (m_droppedTop.count(i)) {
            continue;
        } else if (b.type == "meta") {
            // Built now with final offsets; planLayout only knew its size from the first pass.
            const QByteArray meta = buildMeta(true);
            if (u64(meta.size()) != metaSize)
                refuseBoxFile(QStringLiteral("the rebuilt meta box changed its size"));
            out.append(meta);
        } else if (b.type == "mdat") {
            QByteArray payload = m_mdatCuts[i].apply(m_data, b.payload, b.end);
            if (i == m_lastMdat) {
                // Same order as placeReplacements, so each payload lands at its planned slot.
                for (const auto& [id, replacement] : m_decision.replaced) {
                    if (m_meta.locations.at(id).method == 0)
                        payload.append(replacement);
                }
            }
            out.append(IsoBoxWriter::box("mdat", payload));
        } else {
            out.append(m_data.mid(qsizetype(b.start), qsizetype(b.end - b.start)));
        }
    }
    // Catches any difference between planned and written header sizes or contents.
    if (u64(out.size()) != size)
        refuseBoxFile(QStringLiteral("the new file does not have the planned size"));
    return out;
}

u64 HeifFileRebuilder::mapFileOffset(u64 offset, u64 length) const
{
    // Without a length there is nothing to locate an extent by.
    if (length == 0)
        refuseBoxFile(QStringLiteral("an item extent without a length"));
    for (size_t i = 0; i < m_top.size(); ++i) {
        const Box& b = m_top[i];
        // Looks for an mdat whose old payload holds the whole extent, with the same bounds
        // cutItemData uses.
        if (b.type != "mdat" || offset < b.payload || offset > b.end || length > b.end - offset)
            continue;
        if (m_mdatCuts[i].overlaps(offset, offset + length))
            refuseBoxFile(QStringLiteral("item data shared between a metadata item and one that stays"));
        // New position is the new payload start, plus the distance into the old payload, less the
        // bytes cut below it. Example: old payload at 48, offset 1048, 300 bytes cut below, new
        // payload at 40 gives 40 + 1000 − 300 = 740.
        return m_newPayloadStart[i] + (offset - b.payload) - m_mdatCuts[i].before(offset);
    }
    refuseBoxFile(QStringLiteral("item data outside the media data"));
}

QByteArray HeifFileRebuilder::buildIloc(bool final) const
{
    const u32 v = m_meta.ilocVersion;
    QByteArray p = IsoBoxWriter::fullBoxHeader(v, 0);
    // Offset and length field sizes are packed as two nibbles, kept as parsed, so every entry's
    // width stays the same.
    IsoBoxWriter::put(p, (m_meta.offsetSize << 4) | m_meta.lengthSize, 1);
    // The low nibble carries the index size only from version 1; before that it is written as 0.
    IsoBoxWriter::put(p, (m_meta.baseOffsetSize << 4) | (v >= 1 ? m_meta.indexSize : 0), 1);
    u32 count = 0;
    for (const auto& [id, location] : m_meta.locations)
        count += m_decision.removed.count(id) ? 0 : 1;
    // Item count and item IDs are 16-bit before version 2 and 32-bit from it.
    IsoBoxWriter::put(p, count, v < 2 ? 2 : 4);
    // A field that is not 8 bytes must hold the value within 32 bits.
    const auto fits = [](u64 value, u32 size) { return size == 8 || value <= 0xffffffffULL; };
    for (const auto& [id, location] : m_meta.locations) {
        if (m_decision.removed.count(id))
            continue;
        IsoBoxWriter::put(p, id, v < 2 ? 2 : 4);
        if (v >= 1)
            IsoBoxWriter::put(p, location.method, 2);
        // The data reference index is written as 0 for every item.
        IsoBoxWriter::put(p, 0, 2);
        std::vector<Extent> extents = location.extents;
        const auto replaced = m_decision.replaced.find(id);
        if (replaced != m_decision.replaced.end()) {
            // The first pass writes 0, because only sizes matter then.
            const u64 at = final ? (location.method == 0 ? m_appendedAt : m_idatAppendedAt) + m_replacedOffset.at(id)
                                 : 0;
            // A replaced item becomes a single extent covering its new payload.
            extents = {Extent{at, u64(replaced->second.size())}};
        } else {
            // Kept extents move: in mdat through mapFileOffset, and otherwise back by the idat
            // bytes cut below them.
            for (Extent& extent : extents) {
                if (!final)
                    extent.offset = 0;
                else if (location.method == 0)
                    extent.offset = mapFileOffset(extent.offset, extent.length);
                else if (extent.length == 0)
                    refuseBoxFile(QStringLiteral("an item extent without a length"));
                else
                    extent.offset -= m_idatCuts.before(extent.offset);
            }
        }
        // Offsets are written whole into the extents; the base is 0 unless
        // there is no extent offset field to carry them.
        const bool inBase = m_meta.offsetSize == 0;
        // With no extent offset field, the offset must go into the base, which needs a base field
        // and exactly one extent.
        if (inBase && (m_meta.baseOffsetSize == 0 || extents.size() != 1))
            refuseBoxFile(QStringLiteral("an item location that cannot carry its new offset"));
        const u64 base = inBase ? extents.front().offset : 0;
        if (!fits(base, m_meta.baseOffsetSize))
            refuseBoxFile(QStringLiteral("a new offset does not fit its field"));
        IsoBoxWriter::put(p, base, int(m_meta.baseOffsetSize));
        IsoBoxWriter::put(p, extents.size(), 2);
        for (const Extent& extent : extents) {
            // Extent indices are written as 0.
            if (v >= 1 && m_meta.indexSize > 0)
                IsoBoxWriter::put(p, 0, int(m_meta.indexSize));
            if (!inBase) {
                if (!fits(extent.offset, m_meta.offsetSize))
                    refuseBoxFile(QStringLiteral("a new offset does not fit its field"));
                IsoBoxWriter::put(p, extent.offset, int(m_meta.offsetSize));
            }
            // Every extent needs a length field wide enough for its length.
            if (m_meta.lengthSize == 0 || !fits(extent.length, m_meta.lengthSize))
                refuseBoxFile(QStringLiteral("a new length does not fit its field"));
            IsoBoxWriter::put(p, extent.length, int(m_meta.lengthSize));
        }
    }
    return IsoBoxWriter::box("iloc", p);
}

QByteArray HeifFileRebuilder::buildMeta(bool final) const
{
    QByteArray p = IsoBoxWriter::fullBoxHeader(m_meta.version, m_meta.flags);
    // Children keep their original order. Those not named here are copied byte for byte.
    for (const Box& child : m_meta.children) {
        const QByteArray original = m_data.mid(qsizetype(child.start), qsizetype(child.end - child.start));
        if (child.type == "iinf") {
            QByteArray q = IsoBoxWriter::fullBoxHeader(m_meta.iinfVersion, 0);
            u32 count = 0;
            QByteArray entries;
            // Item info entries keep their original bytes; only removed items leave.
            for (const HeifMeta::Item& item : m_meta.items) {
                if (m_decision.removed.count(item.id))
                    continue;
                ++count;
                entries.append(item.infe);
            }
            // The entry count is 16-bit for iinf version 0 and 32-bit otherwise.
            IsoBoxWriter::put(q, count, m_meta.iinfVersion == 0 ? 2 : 4);
            p.append(IsoBoxWriter::box("iinf", q + entries));
        } else if (child.type == "iloc") {
            p.append(buildIloc(final));
        } else if (child.type == "iref") {
            QByteArray q = IsoBoxWriter::fullBoxHeader(m_meta.irefVersion, 0);
            const int idSize = m_meta.irefVersion == 0 ? 2 : 4;
            bool any = false;
            for (const HeifMeta::Reference& reference : m_meta.references) {
                // References are dropped when their source item is removed.
                if (m_decision.removed.count(reference.from))
                    continue;
                any = true;
                QByteArray r;
                IsoBoxWriter::put(r, reference.from, idSize);
                IsoBoxWriter::put(r, reference.to.size(), 2);
                for (u32 to : reference.to)
                    IsoBoxWriter::put(r, to, idSize);
                q.append(IsoBoxWriter::box(reference.type, r));
            }
            // No references left: no reference box either.
            if (any)
                p.append(IsoBoxWriter::box("iref", q));
        } else if (child.type == "iprp") {
            QByteArray ipco;
            // Maps 1-based property indices to new ones, with 0 meaning dropped. Example: with 4
            // properties and the second dropped, indices 1, 3 and 4 become 1, 2 and 3.
            std::vector<u32> newIndex(m_meta.properties.size() + 1, 0);
            u32 next = 1;
            for (size_t i = 0; i < m_meta.properties.size(); ++i) {
                if (m_decision.droppedProperties.count(i))
                    continue;
                newIndex[i + 1] = next++;
                const Box& b = m_meta.properties[i];
                ipco.append(m_data.mid(qsizetype(b.start), qsizetype(b.end - b.start)));
            }
            QByteArray q = IsoBoxWriter::box("ipco", ipco);
            for (const HeifMeta::Ipma& ipma : m_meta.ipmas) {
                QByteArray r = IsoBoxWriter::fullBoxHeader(ipma.version, ipma.flags);
                QByteArray entries;
                u32 count = 0;
                for (const HeifMeta::Association& association : ipma.entries) {
                    if (m_decision.removed.count(association.item))
                        continue;
                    ++count;
                    IsoBoxWriter::put(entries, association.item, ipma.version < 1 ? 2 : 4);
                    QByteArray list;
                    u32 n = 0;
                    for (const auto& [essential, index] : association.properties) {
                        // Associations with dropped properties leave; index 0 passes through as 0.
                        if (index != 0 && newIndex[index] == 0)
                            continue;
                        ++n;
                        // Flag bit 1 selects 16-bit entries with a 15-bit index, otherwise 8-bit
                        // entries with a 7-bit index. The essential bit sits just above the index.
                        const u32 bits = (ipma.flags & 1) ? 15 : 7;
                        IsoBoxWriter::put(list, (u32(essential) << bits) | (index == 0 ? 0 : newIndex[index]),
                                          (ipma.flags & 1) ? 2 : 1);
                    }
                    // Each item's association count is one byte, written after the associations
                    // are filtered.
                    IsoBoxWriter::put(entries, n, 1);
                    entries.append(list);
                }
                IsoBoxWriter::put(r, count, 4);
                q.append(IsoBoxWriter::box("ipma", r + entries));
            }
            p.append(IsoBoxWriter::box("iprp", q));
        } else if (child.type == "idat") {
            // The kept idat bytes come first, then method-1 payloads in the order their slots were
            // given.
            QByteArray idat = m_idatCuts.apply(m_meta.idat, 0, u64(m_meta.idat.size()));
            for (const auto& [id, payload] : m_decision.replaced) {
                if (m_meta.locations.at(id).method == 1)
                    idat.append(payload);
            }
            p.append(IsoBoxWriter::box("idat", idat));
        } else {
            // Other meta children are copied as they were.
            p.append(original);
        }
    }
    return IsoBoxWriter::box("meta", p);
}
