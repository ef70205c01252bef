/*
 * Collects byte ranges to cut from one area, merges them, and answers questions about them.
 * overlaps(), before() and apply() assume merge() has run, so the ranges are sorted and disjoint.
 */
#include "platform/private/ByteRangeCuts.h"

#include <algorithm>

void ByteRangeCuts::add(std::uint64_t begin, std::uint64_t end)
{
    m_ranges.push_back({begin, end});
}

void ByteRangeCuts::merge()
{
    std::sort(m_ranges.begin(), m_ranges.end());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> merged;
    for (const auto& cut : m_ranges) {
        // Touching ranges join too, since the test is <=: [0,4), [4,8) and [6,10) merge into
        // [0,10).
        if (!merged.empty() && cut.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, cut.second);
        else
            merged.push_back(cut);
    }
    m_ranges = merged;
}

bool ByteRangeCuts::overlaps(std::uint64_t begin, std::uint64_t end) const
{
    for (const auto& cut : m_ranges) {
        if (begin < cut.second && cut.first < end)
            return true;
    }
    return false;
}

std::uint64_t ByteRangeCuts::before(std::uint64_t position) const
{
    std::uint64_t total = 0;
    for (const auto& cut : m_ranges) {
        // Only cuts ending at or before `position` count; one that straddles it adds nothing.
        if (cut.second <= position)
            total += cut.second - cut.first;
    }
    return total;
}

QByteArray ByteRangeCuts::apply(const QByteArray& data, std::uint64_t begin, std::uint64_t end) const
{
    QByteArray out;
    std::uint64_t at = begin;
    for (const auto& cut : m_ranges) {
        // `data` is indexed by the same positions as begin and end. Example: begin 0, end 10 and
        // one cut [2,5) give bytes 0-1 followed by 5-9.
        if (cut.first >= end || cut.second <= begin)
            continue;
        out.append(data.mid(qsizetype(at), qsizetype(cut.first - at)));
        at = cut.second;
    }
    out.append(data.mid(qsizetype(at), qsizetype(end - at)));
    return out;
}
