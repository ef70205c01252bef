#pragma once

#include "engine/CleaningOutcome.h"
#include "model/MetaProperty.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The records of nixora-cli --json: one compact object per input, one per
// line (JSON Lines), so that runs split over many processes can simply be
// concatenated.
class JsonReport
{
public:
    // What became of one input of a clean: "cleaned", "no change" or "failed".
    static QJsonObject cleaning(const CleaningOutcome& outcome, const QString& verdict,
                                const std::optional<QString>& reason);
    // One input of -p: "read" or "failed", and the metadata tree.
    static QJsonObject printing(const QString& path, const MetaPropertyList& properties,
                                const std::optional<QString>& reason);
    // Nodes as {"name", "value"} leaves and {"name", "children"} containers.
    static QJsonArray tree(const MetaPropertyList& properties);
    // The object as one line on standard output.
    static void write(const QJsonObject& record);

private:
    static QJsonValue digests(const std::optional<QList<QString>>& values);
    static QJsonValue text(const std::optional<QString>& value);
};
