#pragma once

// Private to core/platform.

#include "platform/private/HeifMeta.h"
#include "platform/private/IsoBoxReader.h"

#include <QByteArray>

// Takes a HEIF `meta` box apart, checking every count, size and field width
// against the data; what it does not fully understand is refused
// (refuseBoxFile), so the rewriter never works on a guess.
class HeifMetaParser
{
public:
    static HeifMeta parse(const QByteArray& data, const IsoBox& metaBox);

private:
    static void parseIinf(const QByteArray& data, const IsoBox& iinf, HeifMeta& meta);
    static void parseIloc(const QByteArray& data, const IsoBox& iloc, HeifMeta& meta);
    static void parseIref(const QByteArray& data, const IsoBox& iref, HeifMeta& meta);
    static void parseIprp(const QByteArray& data, const IsoBox& iprp, HeifMeta& meta);
    static void parseGrpl(const QByteArray& data, const IsoBox& grpl, HeifMeta& meta);
};
