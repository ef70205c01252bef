/*
 * Reads ISO base media boxes from a byte array with every read checked against the reader's end.
 * Any overrun throws IsoBoxRefusal through refuseBoxFile, and refusalOf turns that into a reason
 * string. boxes() walks one level of boxes and children() walks one box's payload.
 */
#include "platform/private/IsoBoxReader.h"

void refuseBoxFile(const QString& reason)
{
    throw IsoBoxRefusal{reason};
}

IsoBoxReader::IsoBoxReader(const QByteArray& data, std::uint64_t begin, std::uint64_t end)
    : m_data(data)
    , m_pos(begin)
    , m_end(end)
{
    // The window must lie inside the data and must not be reversed.
    if (end > std::uint64_t(data.size()) || begin > end)
        refuseBoxFile(QStringLiteral("a box reaches past the end of the file"));
}

std::uint64_t IsoBoxReader::read(int bytes)
{
    // At most eight bytes fit a 64-bit value. Bytes accumulate big-endian: 01 02 read as two bytes
    // give 0x0102.
    if (bytes < 0 || bytes > 8 || left() < std::uint64_t(bytes))
        refuseBoxFile(QStringLiteral("a field reaches past the end of its box"));
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | quint8(m_data.at(qsizetype(m_pos++)));
    return value;
}

QByteArray IsoBoxReader::fourcc()
{
    return bytes(4);
}

QByteArray IsoBoxReader::bytes(std::uint64_t count)
{
    if (left() < count)
        refuseBoxFile(QStringLiteral("a field reaches past the end of its box"));
    const QByteArray out = m_data.mid(qsizetype(m_pos), qsizetype(count));
    m_pos += count;
    return out;
}

QByteArray IsoBoxReader::cString()
{
    const qsizetype nul = m_data.indexOf('\0', qsizetype(m_pos));
    // The NUL must lie before the reader's end, not merely somewhere in the data. The position
    // then moves past it.
    if (nul < 0 || std::uint64_t(nul) >= m_end)
        refuseBoxFile(QStringLiteral("a text field has no end"));
    const QByteArray text = m_data.mid(qsizetype(m_pos), nul - qsizetype(m_pos));
    m_pos = std::uint64_t(nul) + 1;
    return text;
}

void IsoBoxReader::skip(std::uint64_t bytes)
{
    if (left() < bytes)
        refuseBoxFile(QStringLiteral("a field reaches past the end of its box"));
    m_pos += bytes;
}

std::vector<IsoBox> IsoBoxReader::boxes(const QByteArray& data, std::uint64_t begin, std::uint64_t end, bool topLevel)
{
    std::vector<IsoBox> found;
    IsoBoxReader reader(data, begin, end);
    while (!reader.atEnd()) {
        IsoBox box;
        box.start = reader.pos();
        std::uint64_t size = reader.u32();
        box.type = reader.fourcc();
        // A size of 1 means a 64-bit size follows the type, giving a 16-byte header.
        if (size == 1) {
            size = reader.read(8);
        } else if (size == 0) {
            // A size of 0 runs to `end`, the end of the range given, and is allowed only at the
            // top level.
            if (!topLevel)
                refuseBoxFile(QStringLiteral("a box inside another has no size"));
            size = end - box.start;
        }
        if (box.type == "uuid")
            reader.skip(16);
        box.payload = reader.pos();
        // The size must cover at least the header (a size of 4 with an 8-byte header is refused)
        // and must not reach past `end`. A box of exactly its header size is accepted.
        if (size < box.payload - box.start || size > end - box.start)
            refuseBoxFile(QStringLiteral("the size of a '%1' box does not fit").arg(typeName(box.type)));
        box.end = box.start + size;
        // Moves to the next box; a truncated header has already been refused by the reads above.
        reader.skip(box.end - reader.pos());
        found.push_back(box);
    }
    return found;
}

std::vector<IsoBox> IsoBoxReader::children(const QByteArray& data, const IsoBox& parent, std::uint64_t skip)
{
    // Keeps the start of the children inside the parent's payload.
    if (skip > parent.end - parent.payload)
        refuseBoxFile(QStringLiteral("a '%1' box is too short for its fields").arg(typeName(parent.type)));
    return boxes(data, parent.payload + skip, parent.end, false);
}

QString IsoBoxReader::typeName(const QByteArray& type)
{
    for (char c : type) {
        // '©' (0xa9) starts the QuickTime text atoms.
        if ((c < 0x20 || c > 0x7e) && quint8(c) != 0xa9)
            return QString::fromLatin1(type.toHex());
    }
    return QString::fromLatin1(type);
}

QString IsoBoxReader::refusalOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const IsoBoxRefusal& refusal) {
        return refusal.reason;
    } catch (const std::exception&) {
        return QStringLiteral("out of memory");
    }
    return QString();
}
