/*
 * Builds the JSON records of --json runs: cleaning for a cleaned file and printing for a read one,
 * each a flat object whose absent values are JSON null. tree turns the property list into nested
 * nodes, and write puts out one record as a single compact line.
 */
#include "JsonReport.h"

#include "StandardOutput.h"
#include "model/HumanReadableTool.h"
#include "model/MetaArrayProperty.h"
#include "model/MetaDictProperty.h"

#include <QJsonDocument>

QJsonObject JsonReport::cleaning(const CleaningOutcome& outcome, const QString& verdict,
                                 const std::optional<QString>& reason)
{
    // Names, not the tag paths: the same key removed from several blocks
    // (EXIF and XMP, each image of a file) is one entry.
    QStringList removed = verdict == QLatin1String("cleaned") ? outcome.clearedKeys : QStringList();
    removed.removeDuplicates();
    QJsonObject record;
    record.insert(QStringLiteral("path"), outcome.path);
    record.insert(QStringLiteral("outcome"), verdict);
    record.insert(QStringLiteral("reason"), text(reason));
    record.insert(QStringLiteral("digests"),
                  QJsonObject{{QStringLiteral("before"), digests(outcome.digestsBefore)},
                              {QStringLiteral("after"), digests(outcome.digestsAfter)}});
    record.insert(QStringLiteral("removed"), QJsonArray::fromStringList(removed));
    record.insert(QStringLiteral("backup"), text(outcome.backupPath));
    return record;
}

QJsonObject JsonReport::printing(const QString& path, const MetaPropertyList& properties,
                                 const std::optional<QString>& reason)
{
    QJsonObject record;
    record.insert(QStringLiteral("path"), path);
    record.insert(QStringLiteral("outcome"), reason ? QStringLiteral("failed") : QStringLiteral("read"));
    record.insert(QStringLiteral("reason"), text(reason));
    record.insert(QStringLiteral("properties"), tree(properties));
    return record;
}

QJsonArray JsonReport::tree(const MetaPropertyList& properties)
{
    const HumanReadableTool& tool = HumanReadableTool::shared();
    QJsonArray nodes;
    for (const MetaPropertyPtr& property : properties) {
        QJsonObject node;
        node.insert(QStringLiteral("name"),
                    property->nameUnavailable() ? QJsonValue(QJsonValue::Null)
                                                : QJsonValue(tool.displayName(*property)));
        // Dictionaries and arrays recurse into their children and carry no value. Every other
        // property gets a value, which is null when the raw value is null; a name that is
        // unavailable is null as well.
        if (dynamic_cast<const MetaDictProperty*>(property.get())
            || dynamic_cast<const MetaArrayProperty*>(property.get()))
            node.insert(QStringLiteral("children"), tree(property->children()));
        else
            node.insert(QStringLiteral("value"),
                        property->value().isNull() ? QJsonValue(QJsonValue::Null)
                                                   : QJsonValue(tool.displayValue(*property)));
        nodes.append(node);
    }
    return nodes;
}

void JsonReport::write(const QJsonObject& record)
{
    // Compact output has no newlines, so each record is exactly one line.
    StandardOutput::line(QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

QJsonValue JsonReport::digests(const std::optional<QList<QString>>& values)
{
    // A missing list is null as a whole. In a present list each empty digest is null on its own,
    // so {md5: "...", sha1: null, ...} marks a single digest that could not be computed.
    if (!values)
        return QJsonValue::Null;
    static const QStringList kinds = {QStringLiteral("md5"), QStringLiteral("sha1"), QStringLiteral("sha256")};
    QJsonObject object;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const QString value = values->value(i);
        object.insert(kinds[i], value.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(value));
    }
    return object;
}

QJsonValue JsonReport::text(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
