#pragma once

// Private to core/platform.

#include <QByteArray>

#include <cstdint>
#include <utility>
#include <vector>

// Byte ranges [begin, end) cut out of one area of a file, and where the
// bytes that stay land once they are cut. Call merge() after the last add()
// and before asking anything.
class ByteRangeCuts
{
public:
    void add(std::uint64_t begin, std::uint64_t end);
    // Sorts the ranges and joins those that overlap or touch.
    void merge();

    bool overlaps(std::uint64_t begin, std::uint64_t end) const;
    // How many bytes are cut before `position`.
    std::uint64_t before(std::uint64_t position) const;
    // [begin, end) of `data` without the cut ranges.
    QByteArray apply(const QByteArray& data, std::uint64_t begin, std::uint64_t end) const;

private:
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_ranges;
};
