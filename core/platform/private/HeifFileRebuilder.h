#pragma once

// Private to core/platform.

#include "platform/HeifBoxRewriter.h"
#include "platform/private/ByteRangeCuts.h"
#include "platform/private/HeifMeta.h"
#include "platform/private/HeifRemovalPolicy.h"
#include "platform/private/IsoBoxReader.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

// One rewrite of a HEIF file: takes its top level and `meta` box apart, lets
// HeifRemovalPolicy decide, cuts the bytes of what goes out of `mdat` and
// `idat`, and writes the file again with every offset moved. Refuses
// (refuseBoxFile) what it cannot rewrite exactly. Holds references to its
// arguments; run() once per object.
class HeifFileRebuilder
{
public:
    HeifFileRebuilder(const QByteArray& data, const HeifBoxRewriter::Options& options);

    // The new file (the input itself when nothing goes); the readable names
    // of what went are appended to `removed`.
    QByteArray run(QStringList& removed);

private:
    // Reads the top level and the meta box.
    void readStructure();
    // Cuts the removed and replaced items' bytes out of their areas.
    void cutItemData();
    // Gives each replacement its place after the data that stays; answers
    // how many bytes go to the end of the last `mdat`.
    std::uint64_t placeReplacements();
    // Where each box of the new file starts; answers the new file's size.
    std::uint64_t planLayout(std::uint64_t metaSize, std::uint64_t appended);
    QByteArray assemble(std::uint64_t metaSize, std::uint64_t size) const;
    QByteArray buildMeta(bool final) const;
    QByteArray buildIloc(bool final) const;
    std::uint64_t mapFileOffset(std::uint64_t offset, std::uint64_t length) const;

    const QByteArray& m_data;
    const HeifBoxRewriter::Options& m_options;
    std::vector<IsoBox> m_top;
    HeifMeta m_meta;
    HeifRemovalPolicy::Decision m_decision;
    std::set<std::size_t> m_droppedTop; // top-level metadata trailers that go
    std::vector<ByteRangeCuts> m_mdatCuts; // per top-level box index
    ByteRangeCuts m_idatCuts;
    // Layout of the new file, set by the first pass.
    std::vector<std::uint64_t> m_newPayloadStart; // per top-level box
    std::uint64_t m_appendedAt = 0; // where new payloads start in the new file (last mdat)
    std::uint64_t m_idatAppendedAt = 0; // the same inside the new idat
    std::map<std::uint32_t, std::uint64_t> m_replacedOffset; // relative to the appended area
    std::size_t m_lastMdat = 0;
};
