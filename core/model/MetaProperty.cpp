/*
 * Builds and describes the nodes of a metadata tree from dynamically typed values. create picks
 * the node class (leaf, array or dictionary) from what the value holds, and the constructor splits
 * a "namespace:name" label and records the type that typeOf derives. Leaves answer no children and
 * describe their own value. describePlainValue renders plain Qt values recursively, and printTree
 * writes one indented line per node through the caller's naming and value callbacks.
 */
#include "model/MetaProperty.h"

#include "model/MetaArrayProperty.h"
#include "model/MetaDictProperty.h"

#include <QDateTime>

namespace {

// Classes a value by what it holds, checked in the order null, container, tag, plain; a tag's own
// type decides alone, so a tag never falls through to the plain checks.
MetaPropertyType typeOf(const PropertyValue& value)
{
    if (value.isNull())
        return MetaPropertyType::Null;
    if (value.container())
        return MetaPropertyType::Dict;
    if (auto tag = value.tag()) {
        switch (tag->type) {
        case ImageMetadataTag::Type::Default:
            return MetaPropertyType::Default;
        case ImageMetadataTag::Type::String:
            return MetaPropertyType::String;
        case ImageMetadataTag::Type::ArrayUnordered:
        case ImageMetadataTag::Type::ArrayOrdered:
        case ImageMetadataTag::Type::ArrayAlternate:
        case ImageMetadataTag::Type::AlternateText:
            return MetaPropertyType::Array;
        case ImageMetadataTag::Type::Structure:
            return MetaPropertyType::Dict;
        // Invalid tags, and any tag type the switch does not list, end as Unknown.
        case ImageMetadataTag::Type::Invalid:
            break;
        }
        return MetaPropertyType::Unknown;
    }
    // For plain values only list and map types count as containers; every other QVariant, such as
    // a number, string, date or data, is Default.
    const QVariant plain = value.plain();
    if (plain.typeId() == QMetaType::QVariantList || plain.typeId() == QMetaType::QStringList)
        return MetaPropertyType::Array;
    if (plain.typeId() == QMetaType::QVariantMap || plain.typeId() == QMetaType::QVariantHash)
        return MetaPropertyType::Dict;
    return MetaPropertyType::Default;
}

} // namespace

MetaProperty::MetaProperty(const QString& name, PropertyValue value, QVariant key, MetaProperty* parent,
                           bool nameUnavailable)
    : m_nameUnavailable(nameUnavailable)
    , m_key(std::move(key))
    , m_value(std::move(value))
    , m_parent(parent)
{
    // Only a name with exactly one colon is split: "xmp:Rating" gives namespace "xmp" and name
    // "Rating", while "Rating" or "a:b:c" keep the whole text as the name under the "exif"
    // namespace.
    const QStringList parts = name.split(QLatin1Char(':'));
    if (parts.size() == 2) {
        m_namespace = parts[0];
        m_name = parts[1];
    } else {
        m_namespace = QStringLiteral("exif");
        m_name = name;
    }
    m_type = typeOf(m_value);
}

MetaProperty::~MetaProperty() = default;

MetaPropertyPtr MetaProperty::create(const QString& name, PropertyValue value, QVariant key, MetaProperty* parent,
                                     bool nameUnavailable)
{
    // A tag decides by isArray() and Structure alone, all other tags becoming leaves; only plain
    // values are classed through typeOf, so a QVariantMap gets a dictionary node and a QStringList
    // an array node.
    if (value.isNull())
        return std::make_unique<MetaProperty>(name, std::move(value), std::move(key), parent, nameUnavailable);
    if (value.container())
        return std::make_unique<MetaDictProperty>(name, std::move(value), std::move(key), parent, nameUnavailable);
    if (auto tag = value.tag()) {
        if (tag->isArray())
            return std::make_unique<MetaArrayProperty>(name, std::move(value), std::move(key), parent, nameUnavailable);
        if (tag->type == ImageMetadataTag::Type::Structure)
            return std::make_unique<MetaDictProperty>(name, std::move(value), std::move(key), parent, nameUnavailable);
        return std::make_unique<MetaProperty>(name, std::move(value), std::move(key), parent, nameUnavailable);
    }
    switch (typeOf(value)) {
    case MetaPropertyType::Array:
        return std::make_unique<MetaArrayProperty>(name, std::move(value), std::move(key), parent, nameUnavailable);
    case MetaPropertyType::Dict:
        return std::make_unique<MetaDictProperty>(name, std::move(value), std::move(key), parent, nameUnavailable);
    default:
        return std::make_unique<MetaProperty>(name, std::move(value), std::move(key), parent, nameUnavailable);
    }
}

int MetaProperty::childCount() const
{
    return 0;
}

QString MetaProperty::valueDescription() const
{
    if (m_value.isNull())
        return QString();
    if (auto tag = m_value.tag())
        return tag->valueDescription();
    // A container shows only its tag count, such as "12 properties", not its contents.
    if (auto container = m_value.container())
        return QStringLiteral("%1 properties").arg(container->tags().size());
    return describePlainValue(m_value.plain());
}

const MetaPropertyList& MetaProperty::children() const
{
    static const MetaPropertyList none;
    return none;
}

QString describePlainValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        // Data shows its full length but at most its first 32 bytes in hex: 100 bytes give length
        // = 100 and 64 hex digits.
        return QStringLiteral("{length = %1, bytes = 0x%2}")
            .arg(value.toByteArray().size())
            .arg(QString::fromLatin1(value.toByteArray().left(32).toHex()));
    case QMetaType::QDateTime:
        // The date is converted to UTC first, which is what makes the fixed "+0000" suffix hold.
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QStringList parts;
        // Each element is described recursively; a QStringList goes through toList() too and
        // prints as (a, b).
        for (const QVariant& v : value.toList())
            parts << describePlainValue(v);
        return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    case QMetaType::QVariantMap: {
        QStringList parts;
        const QVariantMap map = value.toMap();
        // QVariantMap iterates in key order, so the entries come out sorted by key.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts << it.key() + QStringLiteral(" = ") + describePlainValue(it.value());
        return QStringLiteral("{") + parts.join(QStringLiteral("; ")) + QStringLiteral("}");
    }
    default:
        return value.toString();
    }
}

void MetaProperty::printTree(QStringList& lines, int indent, const Texts& texts) const
{
    // Negative indents count as zero.
    QString line(qMax(indent, 0), QLatin1Char(' '));
    // A node whose name is unavailable leaves out the name part and a null value leaves out the
    // value part, so a nameless null node prints as a line of spaces only.
    if (!m_nameUnavailable)
        line += texts.name(*this) + QStringLiteral(": ");
    if (!m_value.isNull())
        line += texts.value(*this);
    lines.append(line);
}
