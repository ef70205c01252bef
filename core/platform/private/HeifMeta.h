#pragma once

// Private to core/platform: the item structure of a HEIF `meta` box, as
// HeifMetaParser takes it apart and HeifFileRebuilder writes it again.

#include "platform/private/IsoBoxReader.h"

#include <QByteArray>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct HeifMeta
{
    struct Extent
    {
        std::uint64_t offset = 0; // absolute in the file (method 0) or in idat (method 1)
        std::uint64_t length = 0;
    };

    struct ItemLocation
    {
        std::uint32_t id = 0;
        std::uint32_t method = 0;
        std::vector<Extent> extents;
    };

    struct Item
    {
        std::uint32_t id = 0;
        QByteArray type;
        QByteArray contentType;
        QByteArray infe; // the whole infe box, copied as it is
    };

    struct Reference
    {
        QByteArray type;
        std::uint32_t from = 0;
        std::vector<std::uint32_t> to;
    };

    struct Association
    {
        std::uint32_t item = 0;
        std::vector<std::pair<bool, std::uint32_t>> properties; // essential, 1-based index
    };

    struct Ipma
    {
        std::uint32_t version = 0;
        std::uint32_t flags = 0;
        std::vector<Association> entries;
    };

    std::uint32_t version = 0;
    std::uint32_t flags = 0;
    std::vector<IsoBox> children;
    std::uint32_t primary = 0;
    std::uint32_t iinfVersion = 0;
    std::vector<Item> items;
    std::uint32_t ilocVersion = 0;
    std::uint32_t offsetSize = 0, lengthSize = 0, baseOffsetSize = 0, indexSize = 0;
    std::map<std::uint32_t, ItemLocation> locations;
    bool hasIref = false;
    std::uint32_t irefVersion = 0;
    std::vector<Reference> references;
    std::vector<IsoBox> properties; // ipco children
    std::uint64_t ipcoStart = 0;
    std::vector<Ipma> ipmas;
    bool hasIdat = false;
    QByteArray idat;
    std::vector<std::vector<std::uint32_t>> groups; // entity ids of each grpl group
};
