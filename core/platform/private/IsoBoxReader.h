#pragma once

// Private to core/platform: the strict ISO base media box reading shared by
// the HEIF, JPEG XL and MP4 rewriters.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// Why a box file is left as it is; thrown by the box code and caught by each
// rewriter's entry point, never beyond it. The reason names no metadata value.
struct IsoBoxRefusal
{
    QString reason;
};

[[noreturn]] void refuseBoxFile(const QString& reason);

struct IsoBox
{
    QByteArray type;
    std::uint64_t start = 0;
    std::uint64_t payload = 0; // first byte after the header (and a `uuid` box's 16-byte user type)
    std::uint64_t end = 0;

    std::uint64_t size() const { return end - start; }
    std::uint64_t headerSize() const { return payload - start; }
};

// A bounds-checked big-endian reader over [begin, end) of the data; every
// read past `end` is refused.
class IsoBoxReader
{
public:
    IsoBoxReader(const QByteArray& data, std::uint64_t begin, std::uint64_t end);

    std::uint64_t pos() const { return m_pos; }
    std::uint64_t end() const { return m_end; }
    std::uint64_t left() const { return m_end - m_pos; }
    bool atEnd() const { return m_pos >= m_end; }

    std::uint64_t read(int bytes);
    std::uint32_t u8() { return std::uint32_t(read(1)); }
    std::uint32_t u16() { return std::uint32_t(read(2)); }
    std::uint32_t u32() { return std::uint32_t(read(4)); }
    QByteArray fourcc();
    QByteArray bytes(std::uint64_t count);
    QByteArray cString();
    void skip(std::uint64_t bytes);

    // The boxes that fill [begin, end) exactly. A size of 0 (to the end of
    // the file) is allowed at the top level only.
    static std::vector<IsoBox> boxes(const QByteArray& data, std::uint64_t begin, std::uint64_t end, bool topLevel);
    // The children of `parent`, starting `skip` bytes into its payload
    // (a full box's version and flags, a sample entry's fields).
    static std::vector<IsoBox> children(const QByteArray& data, const IsoBox& parent, std::uint64_t skip = 0);
    // A box type as users read it: its four characters when they are
    // printable, else its hexadecimal digits.
    static QString typeName(const QByteArray& type);
    // Runs `work`, the body of a rewriter's entry point: the reason when it
    // refused the file (or ran out of memory), else empty.
    static QString refusalOf(const std::function<void()>& work);

private:
    const QByteArray& m_data;
    std::uint64_t m_pos;
    std::uint64_t m_end;
};
