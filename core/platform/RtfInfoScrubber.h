#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The document properties of an RTF file: the groups of its `\info` group
// (title, author, operator, company, dates, editing time, ...), the
// generator, the user-defined properties and the revision session ids. RTF is
// plain text; a strict walk over its groups (binary data skipped, escapes
// honoured) finds them, and removing one cuts exactly its bytes. Bytes in,
// bytes out; never throws.
class RtfInfoScrubber
{
public:
    static bool looksLikeRtf(const QByteArray& bytes);
    // Property name -> value as text; none when the braces do not balance.
    static std::optional<QList<QPair<QString, QString>>> fields(const QByteArray& rtf);
    // The file without the properties `removes` answers true for; their
    // names go to `removedKeys`. None when the braces do not balance.
    static std::optional<QByteArray> scrub(const QByteArray& rtf, const std::function<bool(const QString&)>& removes,
                                           QStringList* removedKeys);
};
