#pragma once

#include "model/MetaProperty.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

// Display names and display values of property nodes, from the tag tables
// (JSON files of the "Tags" resource folder). The shared instance loads the
// tables once, on first use, thread-safely; afterwards it is read-only, so
// every thread may call it without a lock.
class HumanReadableTool
{
public:
    // One row of a tag table, kept whole.
    using TagEntry = QJsonObject;
    // Tag name -> entry.
    using TagTable = QHash<QString, TagEntry>;

    // Loads every table of `tagsFolder`; a missing folder gives no tables.
    explicit HumanReadableTool(const QString& tagsFolder);

    static const HumanReadableTool& shared();

    // $NIXORA_TAGS_DIR when set, else <executable folder>/../share/nixora/Tags,
    // which both the build tree and an installed tree provide.
    static QString defaultTagsFolder();

    const QHash<QString, TagTable>& tags() const { return m_tags; }

    QString displayName(const MetaProperty& node) const;
    QString displayValue(const MetaProperty& node) const;
    // Both, for the tree dump.
    MetaProperty::Texts texts() const;
    // The entry of `tagName` in the table of `nameSpace`, else in "EXIF".
    std::optional<TagEntry> tagEntry(const QString& tagName, const QString& nameSpace) const;
    // The meaning of a coded value, or the value itself.
    QString valueName(const QString& tagName, const QString& value, const QString& nameSpace) const;

    // "DD,MM.mmm" + reference -> degrees, minutes and seconds.
    static QString formatGPS(const QString& coordinate, const QString& reference);
    // Splits run-together names into words and drops surrounding braces.
    static QString readableName(const QString& name);

private:
    QHash<QString, TagTable> m_tags;
};
