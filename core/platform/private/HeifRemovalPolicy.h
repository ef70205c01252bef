#pragma once

// Private to core/platform.

#include "platform/HeifBoxRewriter.h"
#include "platform/private/HeifMeta.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

// Decides, from the rewriter's options, which items of a HEIF file go, which
// get new data from the Exif and XMP editors and which properties go. It
// refuses (refuseBoxFile) when what stays would lean on what goes.
class HeifRemovalPolicy
{
public:
    struct Decision
    {
        std::set<std::uint32_t> removed; // item ids
        std::map<std::uint32_t, QByteArray> replaced; // item id -> new payload
        std::set<std::size_t> droppedProperties; // 0-based ipco indices
    };

    // Appends the readable name of each kind of data that goes to `removed`.
    static Decision decide(const QByteArray& data, const HeifMeta& meta, const HeifBoxRewriter::Options& options,
                           QStringList& removed);
    // Whether a top-level box of `type` goes: phones append some after the
    // image data that hold nothing but capture information.
    static bool dropsTopLevelBox(const QByteArray& type, const HeifBoxRewriter::Options& options);
};
