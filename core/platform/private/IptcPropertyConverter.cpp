/*
 * Converts IPTC datasets into container tags. A fixed table maps Application2 datasets of the IPTC
 * Core to an XMP prefix, name and type, and every other dataset becomes a string tag under the
 * group "IPTC". Tags are gathered locally by path so that repeats of a dataset land in one tag.
 * They are then handed to the shared list in first-seen order without replacing values it already
 * holds. DateCreated and TimeCreated are joined into one date-time value when both are present.
 */
#include "platform/private/IptcPropertyConverter.h"

#include <QHash>
#include <QString>

#include <string>

namespace {

using List = ImageMetadataTagList;
using TagRef = ImageMetadataTagRef;
using Type = ImageMetadataTag::Type;

// One row of the table: the IIM dataset name and the XMP prefix, name and value type it becomes.
struct IptcMapping
{
    const char* dataset;
    const char* prefix;
    const char* name;
    Type type;
};

// The IPTC Core mapping of IIM datasets to XMP properties.
const IptcMapping* iptcMapping(const std::string& dataset)
{
    static const IptcMapping table[] = {
        {"ObjectName", "dc", "title", Type::AlternateText},
        {"Urgency", "photoshop", "Urgency", Type::String},
        {"Category", "photoshop", "Category", Type::String},
        {"SuppCategory", "photoshop", "SupplementalCategories", Type::ArrayUnordered},
        {"Keywords", "dc", "subject", Type::ArrayUnordered},
        {"SpecialInstructions", "photoshop", "Instructions", Type::String},
        {"DateCreated", "photoshop", "DateCreated", Type::String},
        {"Byline", "dc", "creator", Type::ArrayOrdered},
        {"BylineTitle", "photoshop", "AuthorsPosition", Type::String},
        {"City", "photoshop", "City", Type::String},
        {"SubLocation", "Iptc4xmpCore", "Location", Type::String},
        {"ProvinceState", "photoshop", "State", Type::String},
        {"CountryCode", "Iptc4xmpCore", "CountryCode", Type::String},
        {"CountryName", "photoshop", "Country", Type::String},
        {"TransmissionReference", "photoshop", "TransmissionReference", Type::String},
        {"Headline", "photoshop", "Headline", Type::String},
        {"Credit", "photoshop", "Credit", Type::String},
        {"Source", "photoshop", "Source", Type::String},
        {"Copyright", "dc", "rights", Type::AlternateText},
        {"Caption", "dc", "description", Type::AlternateText},
        {"Writer", "photoshop", "CaptionWriter", Type::String},
        {"SubjectCode", "Iptc4xmpCore", "SubjectCode", Type::ArrayUnordered},
        {"Subject", "Iptc4xmpCore", "SubjectCode", Type::ArrayUnordered},
    };
    // Linear search by dataset name; the first matching row wins and an unknown name gives null.
    for (const auto& entry : table) {
        if (dataset == entry.dataset)
            return &entry;
    }
    return nullptr;
}

} // namespace

void IptcPropertyConverter::convert(const Exiv2::IptcData& iptc, ImageMetadataTagList& out)
{
    QHash<QString, TagRef> made;
    QList<TagRef> order;
    // Makes a tag for a path once, then returns it again for repeats. The datum's key is added
    // only if the tag does not list it yet.
    auto tagFor = [&](const QString& prefix, const QString& name, Type type, const std::string& key) {
        const QString path = prefix + QLatin1Char(':') + name;
        TagRef tag = made.value(path);
        if (!tag) {
            tag = List::makeTag(prefix, name, type);
            made.insert(path, tag);
            order.append(tag);
        }
        if (!tag->nativeKeys.contains(QString::fromStdString(key)))
            tag->nativeKeys.append(QString::fromStdString(key));
        return tag;
    };
    // Found ahead of the main loop so that DateCreated can append the time wherever TimeCreated
    // stands in the data.
    const Exiv2::Iptcdatum* timeCreated = nullptr;
    for (const auto& datum : iptc) {
        if (datum.key() == "Iptc.Application2.TimeCreated")
            timeCreated = &datum;
    }
    for (const auto& datum : iptc) {
        const std::string key = datum.key();
        const std::string dataset = datum.tagName();
        const QString text = QString::fromStdString(List::trimmed(datum.toString()));
        // Only Application2 records are looked up; datasets of other records always fall to the
        // IPTC group.
        const IptcMapping* mapping = datum.record() == Exiv2::IptcDataSets::application2 ? iptcMapping(dataset)
                                                                                         : nullptr;
        // TimeCreated is skipped when DateCreated exists, because it is folded into that tag;
        // without a DateCreated it becomes the plain tag IPTC:TimeCreated.
        if (key == "Iptc.Application2.TimeCreated"
            && iptc.findKey(Exiv2::IptcKey("Iptc.Application2.DateCreated")) != iptc.end())
            continue;
        if (!mapping) {
            // No XMP counterpart: kept under the IIM group.
            auto tag = tagFor(QStringLiteral("IPTC"), QString::fromStdString(dataset), Type::String, key);
            // Repeats of an unmapped dataset are joined into one text: two Contact values "A" and
            // "B" give "A, B".
            tag->text = tag->text.isEmpty() ? text : tag->text + QStringLiteral(", ") + text;
            continue;
        }
        auto tag = tagFor(QLatin1String(mapping->prefix), QLatin1String(mapping->name), mapping->type, key);
        // A date "2020-01-02" and a time "10:00:00" give "2020-01-02T10:00:00", and the tag lists
        // both native keys.
        if (dataset == "DateCreated") {
            tag->text = text;
            if (timeCreated) {
                tag->text += QLatin1Char('T') + QString::fromStdString(List::trimmed(timeCreated->toString()));
                tag->nativeKeys.append(QStringLiteral("Iptc.Application2.TimeCreated"));
            }
        } else if (mapping->type == Type::String) {
            // For a single-value property a repeat replaces the earlier text, so the last datum
            // wins.
            tag->text = text;
        } else {
            // Array and alternate-text properties get one item per datum; alternate text names
            // each item x-default.
            auto element = List::makeText(text);
            if (mapping->type == Type::AlternateText)
                element->name = QStringLiteral("x-default");
            tag->elements.append(element);
        }
    }
    // Passed as not native XMP, so an XMP property of the same path keeps its value and only gains
    // these keys.
    for (const auto& tag : order)
        out.add(tag, false);
}
