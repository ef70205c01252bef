/*
 * Lists and strips the metadata of MP4 and QuickTime movies in two passes over the same bytes.
 * Walk reads the box tree once and collects each metadata item with the box or time field it lives
 * in. It also records the layout of each container read through its children member, the boxes a
 * full clear removes whole, the track count and the sample tables. rewrite turns the selected
 * items into box starts to drop and time fields to zero; apply zeroes the fields, then Rebuild
 * re-emits only the containers holding a dropped box. verify walks the output again and refuses it
 * unless tracks, sample tables and media bytes are where they were.
 */
#include "platform/Mp4BoxRewriter.h"

#include "platform/private/IsoBoxReader.h"
#include "platform/private/IsoBoxWriter.h"

#include <QDateTime>

#include <cstdint>
#include <map>
#include <set>

namespace {

using u64 = std::uint64_t;

// The 16-byte extended type that marks a uuid box as XMP; it is only compared, never interpreted.
const QByteArray& xmpUuid()
{
    static const QByteArray uuid = QByteArray::fromHex("be7acfcb97a942e89c71999491e3afac");
    return uuid;
}

bool isXmpUuid(const QByteArray& data, const IsoBox& box)
{
    // The extended type is the last 16 bytes of a uuid box header, whatever that header's length.
    return box.type == "uuid" && data.mid(qsizetype(box.start + box.headerSize() - 16), 16) == xmpUuid();
}

// User-data and item-list atoms, named as the image properties name theirs.
QString atomName(const QByteArray& type)
{
    // Adjacent string literals stop each \xa9 escape from swallowing following hex digits, as the
    // "da" of "day" would be.
    static const std::map<QByteArray, QString> names = {
        {"\xa9"
         "xyz",
         QStringLiteral("GPSCoordinates")},
        {"loci", QStringLiteral("LocationInformation")},
        {"\xa9"
         "mak",
         QStringLiteral("Make")},
        {"manu", QStringLiteral("Make")},
        {"\xa9"
         "mod",
         QStringLiteral("Model")},
        {"modl", QStringLiteral("Model")},
        {"\xa9"
         "swr",
         QStringLiteral("Software")},
        {"\xa9"
         "too",
         QStringLiteral("Encoder")},
        {"\xa9"
         "enc",
         QStringLiteral("EncodedBy")},
        {"\xa9"
         "day",
         QStringLiteral("CreationDate")},
        {"yrrc", QStringLiteral("Year")},
        {"\xa9"
         "ART",
         QStringLiteral("Artist")},
        {"perf", QStringLiteral("Performer")},
        {"\xa9"
         "aut",
         QStringLiteral("Author")},
        {"auth", QStringLiteral("Author")},
        {"\xa9"
         "cmt",
         QStringLiteral("Comment")},
        {"\xa9"
         "des",
         QStringLiteral("Description")},
        {"desc", QStringLiteral("Description")},
        {"dscp", QStringLiteral("Description")},
        {"\xa9"
         "nam",
         QStringLiteral("Title")},
        {"titl", QStringLiteral("Title")},
        {"name", QStringLiteral("Title")},
        {"\xa9"
         "alb",
         QStringLiteral("Album")},
        {"albm", QStringLiteral("Album")},
        {"\xa9"
         "gen",
         QStringLiteral("Genre")},
        {"gnre", QStringLiteral("Genre")},
        {"\xa9"
         "cpy",
         QStringLiteral("Copyright")},
        {"cprt", QStringLiteral("Copyright")},
        {"\xa9"
         "inf",
         QStringLiteral("Information")},
        {"\xa9"
         "req",
         QStringLiteral("Requirements")},
        {"\xa9"
         "wrt",
         QStringLiteral("Composer")},
        {"\xa9"
         "dir",
         QStringLiteral("Director")},
        {"\xa9"
         "prd",
         QStringLiteral("Producer")},
        {"\xa9"
         "src",
         QStringLiteral("Source")},
        {"\xa9"
         "fmt",
         QStringLiteral("Format")},
        {"kywd", QStringLiteral("Keywords")},
        {"XMP_", QStringLiteral("XMP")},
    };
    const auto found = names.find(type);
    if (found != names.end())
        return found->second;
    // Unknown atoms keep only their type's letters and digits, so "ab-1" becomes "UserData_ab1".
    QString name = QStringLiteral("UserData_");
    for (char c : type) {
        if (QChar::fromLatin1(c).isLetterOrNumber())
            name.append(QChar::fromLatin1(c));
    }
    return name;
}

// QuickTime metadata keys ("com.apple.quicktime.make", or a bare "make").
QString keyName(const QByteArray& key)
{
    static const std::map<QByteArray, QString> names = {
        {"location.iso6709", QStringLiteral("GPSCoordinates")},
        {"location", QStringLiteral("GPSCoordinates")},
        {"make", QStringLiteral("Make")},
        {"model", QStringLiteral("Model")},
        {"software", QStringLiteral("Software")},
        {"creationdate", QStringLiteral("CreationDate")},
        {"creation_time", QStringLiteral("CreationDate")},
        {"author", QStringLiteral("Author")},
        {"artist", QStringLiteral("Artist")},
        {"comment", QStringLiteral("Comment")},
        {"description", QStringLiteral("Description")},
        {"title", QStringLiteral("Title")},
        {"displayname", QStringLiteral("DisplayName")},
        {"copyright", QStringLiteral("Copyright")},
        {"keywords", QStringLiteral("Keywords")},
        {"information", QStringLiteral("Information")},
    };
    // Matching ignores case: the key is lowercased and the 20-character QuickTime prefix cut, so
    // "com.apple.quicktime.Make" finds "make".
    QByteArray short_ = key.toLower();
    if (short_.startsWith("com.apple.quicktime."))
        short_ = short_.mid(20);
    const auto found = names.find(short_);
    if (found != names.end())
        return found->second;
    QString name;
    // Unknown keys become CamelCase, each run of letters and digits starting upper case:
    // "camera.lens_model" gives "CameraLensModel", and a key with neither gives "Key".
    bool upper = true;
    for (char c : short_) {
        if (!QChar::fromLatin1(c).isLetterOrNumber()) {
            upper = true;
            continue;
        }
        name.append(upper ? QChar::fromLatin1(c).toUpper() : QChar::fromLatin1(c));
        upper = false;
    }
    return name.isEmpty() ? QStringLiteral("Key") : name;
}

QString bytesValue(u64 size)
{
    return QStringLiteral("(%1 bytes)").arg(size);
}

// The value of an item-list entry: its first `data` box.
QString dataValue(const QByteArray& data, const IsoBox& entry)
{
    for (const IsoBox& child : IsoBoxReader::children(data, entry)) {
        if (child.type != "data")
            continue;
        // A data box holds a 4-byte type indicator, 4 bytes of locale, then the value. Indicator 1
        // is shown as UTF-8 text, any other only as its byte count.
        IsoBoxReader r(data, child.payload, child.end);
        const std::uint32_t kind = r.u32();
        r.skip(4); // locale
        const QByteArray value = r.bytes(r.left());
        if (kind == 1)
            return QString::fromUtf8(value);
        return bytesValue(u64(value.size()));
    }
    // With no data child, the entry's whole payload size is shown.
    return bytesValue(entry.end - entry.payload);
}

// A QuickTime user-data text atom (length, language, text), or an iTunes-style one.
QString textValue(const QByteArray& data, const IsoBox& atom)
{
    const u64 size = atom.end - atom.payload;
    // The QuickTime form counts only when the 16-bit length exactly fills what follows the
    // language field: a 9-byte payload with length 5 is text, with length 4 it is not.
    if (size >= 4) {
        IsoBoxReader r(data, atom.payload, atom.end);
        const u64 length = r.u16();
        r.skip(2);
        if (length > 0 && length == r.left())
            return QString::fromUtf8(r.bytes(length));
    }
    // Payload bytes 4 to 7 reading "data" mean the payload opens with a data box, the iTunes
    // layout.
    if (size >= 8 && data.mid(qsizetype(atom.payload + 4), 4) == "data")
        return dataValue(data, atom);
    return bytesValue(size);
}

QString dateValue(u64 seconds)
{
    // Seconds since 1904-01-01 UTC.
    const qint64 unix = qint64(seconds) - 2082844800LL;
    return QDateTime::fromSecsSinceEpoch(unix, Qt::UTC).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

// One listed item and where it lives. A box item has width 0 and is removed by boxStart; a time
// item has width 4 or 8 and is removed by zeroing width bytes at field.
struct Found
{
    Mp4BoxRewriter::Item item;
    u64 boxStart = 0; // the box that goes with the item
    u64 field = 0; // or the time field that is zeroed
    int width = 0;
};

// One pass over the structure: the items, and what the rewrite needs.
class Walk
{
public:
    explicit Walk(const QByteArray& data)
        : m_data(data)
    {
    }

    void run();

    // Top-level boxes in file order; apply rebuilds from them and verify finds the original mdat
    // boxes in them.
    std::vector<IsoBox> top;
    std::vector<Found> found;
    struct Children
    {
        u64 skip = 0; // bytes before the first child
        u64 end = 0; // where the children end
    };
    // Filled by the children member and by userData; Rebuild can only leave a child out of a
    // container recorded here.
    std::map<u64, Children> childSkip; // by container start
    std::set<u64> wholeBoxes; // what a clear-all removes whole
    bool fragmented = false;
    int tracks = 0;
    // The bytes of every stbl box in walk order; verify requires the output to give the same
    // bytes.
    QByteArray sampleTables;

private:
    // Reading children through this member records where they begin and end, which Rebuild needs
    // to re-emit the container without a dropped child.
    std::vector<IsoBox> children(const IsoBox& box, u64 skip = 0)
    {
        childSkip[box.start] = {skip, box.end};
        return IsoBoxReader::children(m_data, box, skip);
    }
    void add(const IsoBox& box, const QString& name, const QString& value)
    {
        Found f;
        // The id is the box's start offset in decimal, so it is stable for the same bytes and has
        // no dots.
        f.item.id = QString::number(box.start);
        f.item.name = name;
        f.item.value = value;
        f.item.location = name == QLatin1String("GPSCoordinates") || name == QLatin1String("LocationInformation");
        f.item.xmp = name == QLatin1String("XMP");
        f.boxStart = box.start;
        found.push_back(f);
    }
    void movie(const IsoBox& moov);
    void track(const IsoBox& trak);
    void media(const IsoBox& mdia);
    void userData(const IsoBox& udta);
    void metaBox(const IsoBox& meta);
    void itemList(const IsoBox& ilst, const std::vector<QByteArray>& keys);
    void times(const IsoBox& header, const QString& prefix);

    const QByteArray& m_data;
};

void Walk::run()
{
    top = IsoBoxReader::boxes(m_data, 0, u64(m_data.size()), true);
    // moof, mfra and mvex mark the movie fragmented; read still lists its items, rewrite refuses
    // it.
    bool sawMovie = false;
    for (const IsoBox& box : top) {
        if (box.type == "moov") {
            if (sawMovie)
                refuseBoxFile(QStringLiteral("two movie boxes"));
            sawMovie = true;
            movie(box);
        } else if (box.type == "moof" || box.type == "mfra") {
            fragmented = true;
        } else if (isXmpUuid(m_data, box)) {
            add(box, QStringLiteral("XMP"), bytesValue(box.end - box.payload));
            wholeBoxes.insert(box.start);
        }
    }
    if (!sawMovie)
        refuseBoxFile(QStringLiteral("no movie box"));
}

void Walk::movie(const IsoBox& moov)
{
    for (const IsoBox& box : children(moov)) {
        if (box.type == "mvhd") {
            // Movie header times get no prefix, giving "CreateDate" and "ModifyDate"; track and
            // media ones read "TrackCreateDate" and so on.
            times(box, QString());
        } else if (box.type == "trak") {
            ++tracks;
            track(box);
        } else if (box.type == "udta") {
            // udta and meta are marked for whole removal before their items are read, so a
            // clear-all also takes what no item covers.
            wholeBoxes.insert(box.start);
            userData(box);
        } else if (box.type == "meta") {
            wholeBoxes.insert(box.start);
            metaBox(box);
        } else if (box.type == "mvex") {
            fragmented = true;
        } else if (isXmpUuid(m_data, box)) {
            wholeBoxes.insert(box.start);
            add(box, QStringLiteral("XMP"), bytesValue(box.end - box.payload));
        }
    }
}

void Walk::track(const IsoBox& trak)
{
    for (const IsoBox& box : children(trak)) {
        if (box.type == "tkhd") {
            times(box, QStringLiteral("Track"));
        } else if (box.type == "mdia") {
            media(box);
        } else if (box.type == "udta") {
            wholeBoxes.insert(box.start);
            userData(box);
        } else if (isXmpUuid(m_data, box)) {
            wholeBoxes.insert(box.start);
            add(box, QStringLiteral("XMP"), bytesValue(box.end - box.payload));
        }
    }
}

void Walk::media(const IsoBox& mdia)
{
    // mdia and minf are read without recording their layout; only times and sample tables are
    // taken from them.
    for (const IsoBox& box : IsoBoxReader::children(m_data, mdia)) {
        if (box.type == "mdhd") {
            times(box, QStringLiteral("Media"));
        } else if (box.type == "minf") {
            for (const IsoBox& inner : IsoBoxReader::children(m_data, box)) {
                if (inner.type == "stbl")
                    sampleTables.append(m_data.mid(qsizetype(inner.start), qsizetype(inner.size())));
            }
        }
    }
}

void Walk::userData(const IsoBox& udta)
{
    // QuickTime allows a 32-bit zero to end the user data.
    IsoBox bounded = udta;
    std::vector<IsoBox> atoms;
    // If the atoms do not parse to the end, the list is retried without its last four bytes when
    // those are zero; any other failure refuses with the first reason.
    const QString failed = IsoBoxReader::refusalOf([&] { atoms = IsoBoxReader::children(m_data, udta); });
    if (!failed.isEmpty()) {
        if (udta.end - udta.payload < 4 || m_data.mid(qsizetype(udta.end - 4), 4) != QByteArray(4, '\0'))
            refuseBoxFile(failed);
        bounded.end = udta.end - 4;
        atoms = IsoBoxReader::children(m_data, bounded);
    }
    // The children end before the zero terminator, so Rebuild copies the terminator after the kept
    // atoms.
    childSkip[udta.start] = {0, bounded.end};
    for (const IsoBox& box : atoms) {
        // A meta nested here is read for its items but not marked whole; the enclosing udta
        // already is.
        if (box.type == "meta")
            metaBox(box);
        else if (box.type == "XMP_")
            add(box, QStringLiteral("XMP"), bytesValue(box.end - box.payload));
        else if (box.type == "free" || box.type == "skip")
            continue;
        else if (box.type.startsWith('\xa9'))
            add(box, atomName(box.type), textValue(m_data, box));
        else
            add(box, atomName(box.type), bytesValue(box.end - box.payload));
    }
}

void Walk::metaBox(const IsoBox& meta)
{
    // ISO `meta` is a full box; QuickTime's starts with its handler directly.
    const bool quickTime = meta.end - meta.payload >= 8 && m_data.mid(qsizetype(meta.payload + 4), 4) == "hdlr";
    std::vector<QByteArray> keys;
    const std::vector<IsoBox> boxes = children(meta, quickTime ? 0 : 4);
    for (const IsoBox& box : boxes) {
        if (box.type != "keys")
            continue;
        // After 4 bytes of version and flags and a 32-bit count, each entry holds a 32-bit size
        // that includes its 8-byte header, a namespace and the key: size 32 gives a 24-byte key.
        IsoBoxReader r(m_data, box.payload, box.end);
        r.skip(4);
        const std::uint32_t count = r.u32();
        for (std::uint32_t i = 0; i < count; ++i) {
            const u64 size = r.u32();
            if (size < 8)
                refuseBoxFile(QStringLiteral("a metadata key of no size"));
            r.skip(4); // namespace
            keys.push_back(r.bytes(size - 8));
        }
    }
    // Keys are gathered in the first loop, so an ilst placed before its keys box still resolves
    // names.
    for (const IsoBox& box : boxes) {
        if (box.type == "ilst")
            itemList(box, keys);
        else if (box.type == "XMP_" || isXmpUuid(m_data, box))
            add(box, QStringLiteral("XMP"), bytesValue(box.end - box.payload));
    }
}

void Walk::itemList(const IsoBox& ilst, const std::vector<QByteArray>& keys)
{
    for (const IsoBox& entry : children(ilst)) {
        QString name;
        if (!keys.empty()) {
            // With a keys table, the entry's type field is a 1-based index: 2 names it after the
            // second key, while 0 or anything past the count gives "Key".
            IsoBoxReader r(m_data, entry.start + 4, entry.start + 8);
            const u64 index = r.u32();
            name = index >= 1 && index <= keys.size() ? keyName(keys[index - 1]) : QStringLiteral("Key");
        } else if (entry.type == "----") {
            name = QStringLiteral("UserData");
            for (const IsoBox& part : IsoBoxReader::children(m_data, entry)) {
                if (part.type == "name" && part.end - part.payload > 4)
                    name = keyName(m_data.mid(qsizetype(part.payload + 4), qsizetype(part.end - part.payload - 4)));
            }
        } else {
            name = atomName(entry.type);
        }
        add(entry, name, dataValue(m_data, entry));
    }
}

void Walk::times(const IsoBox& header, const QString& prefix)
{
    IsoBoxReader r(m_data, header.payload, header.end);
    // Version 0 stores 32-bit times, version 1 64-bit ones; creation then modification follow the
    // version and flags directly.
    const std::uint32_t version = r.u8();
    r.skip(3);
    if (version > 1)
        refuseBoxFile(QStringLiteral("a '%1' box of version %2").arg(IsoBoxReader::typeName(header.type)).arg(version));
    const int width = version == 1 ? 8 : 4;
    for (const QString& which : {QStringLiteral("CreateDate"), QStringLiteral("ModifyDate")}) {
        const u64 at = r.pos();
        const u64 seconds = r.read(width);
        // A zero time is not listed, so a header already cleared yields no item.
        if (seconds == 0)
            continue;
        Found f;
        // The "t" suffix keeps time ids apart from box ids, which are bare offsets.
        f.item.id = QString::number(at) + QLatin1Char('t');
        f.item.name = prefix + which;
        f.item.value = dateValue(seconds);
        f.field = at;
        f.width = width;
        found.push_back(f);
    }
}

// Re-emits boxes from the time-zeroed copy with dropped ones left out; a box holding no drop is
// copied byte for byte.
class Rebuild
{
public:
    Rebuild(const QByteArray& work, const Walk& walk, const std::set<u64>& drops)
        : m_work(work)
        , m_walk(walk)
        , m_drops(drops)
    {
    }

    bool touches(const IsoBox& box) const
    {
        // upper_bound finds the first drop after the box start, so this asks whether a drop lies
        // strictly inside. For a box spanning 100 to 500 with drops {40, 320}, it finds 320 and
        // answers true.
        const auto it = m_drops.upper_bound(box.start);
        return it != m_drops.end() && *it < box.end;
    }

    QByteArray payload(const IsoBox& box) const
    {
        const auto skip = m_walk.childSkip.find(box.start);
        if (skip == m_walk.childSkip.end())
            refuseBoxFile(QStringLiteral("a box to remove sits where it was not looked for"));
        const u64 first = box.payload + skip->second.skip;
        // Bytes between the payload start and the first child, such as an ISO meta's version and
        // flags, are kept as they were.
        QByteArray out = m_work.mid(qsizetype(box.payload), qsizetype(skip->second.skip));
        // Children go through whole, so drops deeper in the tree are handled recursively.
        for (const IsoBox& child : IsoBoxReader::boxes(m_work, first, skip->second.end, false)) {
            if (m_drops.count(child.start))
                continue;
            out.append(whole(child));
        }
        // What follows the children (a user-data list's closing zero) stays.
        out.append(m_work.mid(qsizetype(skip->second.end), qsizetype(box.end - skip->second.end)));
        return out;
    }

    QByteArray whole(const IsoBox& box) const
    {
        if (!touches(box))
            return m_work.mid(qsizetype(box.start), qsizetype(box.size()));
        // A touched box gets a fresh header sized to its smaller payload; the flag keeps a 16-byte
        // header in that form.
        return IsoBoxWriter::box(box.type, payload(box), box.headerSize() == 16);
    }

private:
    const QByteArray& m_work;
    const Walk& m_walk;
    const std::set<u64>& m_drops;
};

bool hasMediaAfter(const std::vector<IsoBox>& top, size_t index)
{
    for (size_t i = index + 1; i < top.size(); ++i) {
        if (top[i].type == "mdat")
            return true;
    }
    return false;
}

QByteArray apply(const QByteArray& data, const Walk& walk, const std::set<u64>& drops, const std::vector<Found>& zero)
{
    // Times are zeroed in a copy first, so copied and rebuilt boxes alike carry the zeros.
    QByteArray work = data;
    for (const Found& f : zero) {
        for (int i = 0; i < f.width; ++i)
            work[qsizetype(f.field) + i] = '\0';
    }
    const Rebuild rebuild(work, walk, drops);
    QByteArray out;
    out.reserve(work.size());
    for (size_t i = 0; i < walk.top.size(); ++i) {
        const IsoBox& box = walk.top[i];
        const bool mediaAfter = hasMediaAfter(walk.top, i);
        // A dropped top-level box vanishes when no mdat follows; otherwise a free box of the same
        // size keeps later offsets where they were.
        if (drops.count(box.start)) {
            if (mediaAfter)
                out.append(IsoBoxWriter::freeBox(box.size()));
        } else if (box.type == "moov" && rebuild.touches(box)) {
            QByteArray payload = rebuild.payload(box);
            const u64 size = box.headerSize() + u64(payload.size());
            // A shrunken moov ahead of media is padded back to its old size; under 8 bytes of gap
            // cannot hold a box header. A 1000-byte moov rebuilt to 960 gets a 40-byte free box,
            // while one rebuilt to 996 is refused.
            if (mediaAfter && size < box.size()) {
                if (box.size() - size < 8)
                    refuseBoxFile(QStringLiteral("the movie box cannot keep its size"));
                payload.append(IsoBoxWriter::freeBox(box.size() - size));
            }
            out.append(IsoBoxWriter::box(box.type, payload, box.headerSize() == 16));
        } else {
            out.append(work.mid(qsizetype(box.start), qsizetype(box.size())));
        }
    }
    return out;
}

// The media must be where the sample tables say, and the tables unchanged.
void verify(const QByteArray& before, const Walk& walkBefore, const QByteArray& after)
{
    Walk again(after);
    // A fresh Walk over the output also refuses it on any structural error the input would have
    // been refused for.
    again.run();
    if (again.fragmented || again.tracks != walkBefore.tracks || again.sampleTables != walkBefore.sampleTables)
        refuseBoxFile(QStringLiteral("the rewritten movie does not have the same tracks"));
    for (const IsoBox& box : walkBefore.top) {
        if (box.type != "mdat")
            continue;
        // Each original mdat must appear byte for byte at the same offsets, since the unchanged
        // sample tables point there.
        if (u64(after.size()) < box.end
            || QByteArray::fromRawData(after.constData() + box.start, qsizetype(box.size()))
                != QByteArray::fromRawData(before.constData() + box.start, qsizetype(box.size())))
            refuseBoxFile(QStringLiteral("the media data would move"));
    }
}

bool knownMajorBrand(const QByteArray& brand)
{
    // Only these major brands pass; any other ftyp brand of the shared box format is not taken as
    // a movie.
    static const std::set<QByteArray> brands = {
        "isom", "iso2", "iso3", "iso4", "iso5", "iso6", "iso7", "iso8", "iso9", "mp41", "mp42", "mp71", "avc1", "qt  ",
        "M4V ", "M4VH", "M4VP", "M4A ", "M4B ", "M4P ", "F4V ", "F4P ", "F4A ", "3gp4", "3gp5", "3gp6", "3gp7", "3gp8",
        "3gp9", "3gg6", "3ge6", "3ge7", "3g2a", "3g2b", "3g2c", "MSNV", "XAVC", "dash", "mmp4", "caqv",
    };
    return brands.count(brand) > 0;
}

} // namespace

bool Mp4BoxRewriter::isMp4Family(const QByteArray& bytes)
{
    // Sixteen bytes cover a box header and a major brand.
    if (bytes.size() < 16)
        return false;
    const QByteArray first = bytes.mid(4, 4);
    if (first == "ftyp")
        return knownMajorBrand(bytes.mid(8, 4));
    // QuickTime movies from before the file-type box.
    static const std::set<QByteArray> starts = {"moov", "mdat", "wide", "free", "skip", "pnot"};
    // Without ftyp, the first box must be one a QuickTime movie can open with, and a moov must
    // appear at top level; a parse failure answers false.
    if (!starts.count(first))
        return false;
    try {
        for (const IsoBox& box : IsoBoxReader::boxes(bytes, 0, u64(bytes.size()), true)) {
            if (box.type == "moov")
                return true;
        }
    } catch (const IsoBoxRefusal&) {
    }
    return false;
}

QString Mp4BoxRewriter::mimeType(const QByteArray& bytes)
{
    // A file without ftyp counts as QuickTime. "3g2" is tested before the broader "3g", so "3g2a"
    // gives video/3gpp2; unlisted brands fall back to video/mp4.
    const QByteArray brand = bytes.mid(4, 4) == "ftyp" ? bytes.mid(8, 4) : QByteArray("qt  ");
    if (brand == "qt  ")
        return QStringLiteral("video/quicktime");
    if (brand.startsWith("M4A") || brand.startsWith("M4B") || brand.startsWith("M4P") || brand == "F4A ")
        return QStringLiteral("audio/mp4");
    if (brand.startsWith("3g2"))
        return QStringLiteral("video/3gpp2");
    if (brand.startsWith("3g"))
        return QStringLiteral("video/3gpp");
    return QStringLiteral("video/mp4");
}

Mp4BoxRewriter::Listing Mp4BoxRewriter::read(const QByteArray& bytes)
{
    Listing listing;
    if (!isMp4Family(bytes)) {
        listing.reason = QStringLiteral("not an MP4 or QuickTime file");
        return listing;
    }
    // Items follow walk order; on a refusal items stays unset and reason says why.
    listing.reason = IsoBoxReader::refusalOf([&] {
        Walk walk(bytes);
        walk.run();
        std::vector<Item> items;
        for (const Found& f : walk.found)
            items.push_back(f.item);
        listing.items = std::move(items);
    });
    return listing;
}

Mp4BoxRewriter::Result Mp4BoxRewriter::rewrite(const QByteArray& bytes, const Options& options)
{
    Result result;
    if (!isMp4Family(bytes)) {
        result.reason = QStringLiteral("not an MP4 or QuickTime file");
        return result;
    }
    result.reason = IsoBoxReader::refusalOf([&] {
        Walk walk(bytes);
        walk.run();
        if (walk.fragmented)
            refuseBoxFile(QStringLiteral("a fragmented movie, whose fragments are not cleaned"));
        std::set<u64> drops;
        std::vector<Found> zero;
        QStringList removed;
        for (const Found& f : walk.found) {
            // Any matching option selects an item; drops is a set, so an item chosen twice is
            // dropped once.
            const bool selected = options.removeAll || options.removeIds.contains(f.item.id)
                || (options.removeXmp && f.item.xmp) || (options.removeLocation && f.item.location);
            if (!selected)
                continue;
            // Time items are zeroed and box items dropped; names enter removed once each, so two
            // Make atoms report one "Make".
            if (f.width > 0)
                zero.push_back(f);
            else
                drops.insert(f.boxStart);
            if (!removed.contains(f.item.name))
                removed.append(f.item.name);
        }
        if (options.removeAll) {
            // What the items do not cover goes with them: handlers, keys, empty lists.
            for (u64 start : walk.wholeBoxes)
                drops.insert(start);
            // A clear-all that finds such boxes but no items still reports "UserData", so the
            // changed bytes have a name.
            if (removed.isEmpty() && !walk.wholeBoxes.empty())
                removed.append(QStringLiteral("UserData"));
        }
        // When nothing is selected, the input is answered unchanged, removed stays empty and
        // verify is skipped.
        if (drops.empty() && zero.empty()) {
            result.bytes = bytes;
            return;
        }
        // Bytes are answered only after verify accepts the output.
        QByteArray out = apply(bytes, walk, drops, zero);
        verify(bytes, walk, out);
        result.bytes = std::move(out);
        result.removed = removed;
    });
    return result;
}
