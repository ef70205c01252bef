/*
 * Turns Exiv2 XMP data into a tree of ImageMetadataTag nodes. convert groups each datum by
 * namespace prefix and first path segment into one top-level tag, kept in first-seen order. place
 * then walks the rest of the datum's path, through 1-based array indexes and namespaced struct
 * fields, reusing or creating nodes. setLeafValue gives the final node its kind and its text or
 * elements.
 */
#include "platform/private/XmpPropertyConverter.h"

#include <QHash>
#include <QString>

#include <string>

namespace {

using List = ImageMetadataTagList;
using Tag = ImageMetadataTag;
using TagRef = ImageMetadataTagRef;
using Type = ImageMetadataTag::Type;

// Bag, seq and alt map to the three array kinds; anything else, including no array, is Default.
Type arrayType(Exiv2::XmpValue::XmpArrayType type)
{
    switch (type) {
    case Exiv2::XmpValue::xaBag:
        return Type::ArrayUnordered;
    case Exiv2::XmpValue::xaSeq:
        return Type::ArrayOrdered;
    case Exiv2::XmpValue::xaAlt:
        return Type::ArrayAlternate;
    default:
        break;
    }
    return Type::Default;
}

void setLeafValue(Tag& node, const Exiv2::Xmpdatum& datum)
{
    const Exiv2::Value& value = datum.value();
    // A language alternative becomes one element per language, each element named by its language.
    if (auto langAlt = dynamic_cast<const Exiv2::LangAltValue*>(&value)) {
        node.type = Type::AlternateText;
        node.elements.clear();
        for (const auto& [lang, text] : langAlt->value_) {
            auto element = List::makeText(QString::fromStdString(text));
            element->name = QString::fromStdString(lang);
            node.elements.append(element);
        }
        return;
    }
    if (auto array = dynamic_cast<const Exiv2::XmpArrayValue*>(&value)) {
        node.type = arrayType(array->xmpArrayType());
        // An array value with no array kind is still listed, as unordered.
        if (node.type == Type::Default)
            node.type = Type::ArrayUnordered;
        node.elements.clear();
        for (long i = 0; i < array->count(); ++i)
            node.elements.append(List::makeText(QString::fromStdString(array->toString(i))));
        return;
    }
    if (auto xmpValue = dynamic_cast<const Exiv2::XmpValue*>(&value)) {
        // A plain XmpValue marked as array or struct only sets the node's kind. It keeps the
        // elements or fields that datums with longer paths fill in.
        if (xmpValue->xmpArrayType() != Exiv2::XmpValue::xaNone) {
            node.type = arrayType(xmpValue->xmpArrayType());
            return;
        }
        if (xmpValue->xmpStruct() != Exiv2::XmpValue::xsNone) {
            node.type = Type::Structure;
            return;
        }
    }
    node.type = Type::String;
    node.text = QString::fromStdString(value.toString());
}

// Walks "History[1]/stEvt:action" below a top-level tag; answers false for
// paths it does not model (qualifiers, language selectors).
bool placeXmpDatum(Tag& top, const std::string& path, size_t start, const Exiv2::Xmpdatum& datum)
{
    Tag* node = &top;
    size_t pos = start;
    while (pos < path.size()) {
        if (path[pos] == '[') {
            const size_t close = path.find(']', pos);
            if (close == std::string::npos)
                return false;
            const std::string index = path.substr(pos + 1, close - pos - 1);
            // Only plain digits count as an index, so any other bracketed selector is refused
            // here.
            if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos)
                return false;
            // Indexes are 1-based and capped at 100000, which bounds how many placeholder elements
            // the padding below can add.
            const long i = std::stol(index);
            if (i < 1 || i > 100000)
                return false;
            if (!node->isArray())
                node->type = Type::ArrayOrdered;
            // Example: "History[3]" on an empty node adds three Default elements and descends into
            // the third.
            while (node->elements.size() < i)
                node->elements.append(List::makeTag(QString(), QString(), Type::Default));
            node = node->elements[i - 1].get();
            pos = close + 1;
        } else if (path[pos] == '/') {
            // A "/?" segment is a qualifier, which is not modelled.
            if (pos + 1 < path.size() && path[pos + 1] == '?')
                return false;
            size_t end = path.find_first_of("[/", pos + 1);
            if (end == std::string::npos)
                end = path.size();
            const QString field = QString::fromStdString(path.substr(pos + 1, end - pos - 1));
            node->type = Type::Structure;
            TagRef child;
            for (const auto& [fieldName, fieldTag] : node->fields) {
                if (fieldName == field)
                    child = fieldTag;
            }
            if (!child) {
                const qsizetype colon = field.indexOf(QLatin1Char(':'));
                // "stEvt:action" becomes prefix stEvt and name action. A field without a colon
                // keeps the whole text as its name, with an empty prefix.
                child = List::makeTag(colon < 0 ? QString() : field.left(colon), field.mid(colon + 1), Type::Default);
                node->fields.append({field, child});
            }
            node = child.get();
            pos = end;
        } else {
            // Any other character after a segment ends the walk with false; nodes already made
            // stay in the tree.
            return false;
        }
    }
    setLeafValue(*node, datum);
    return true;
}

} // namespace

void XmpPropertyConverter::place(ImageMetadataTag& top, const Exiv2::Xmpdatum& datum)
{
    const std::string path = datum.tagName();
    const size_t end = path.find_first_of("[/");
    // A bare property name puts the value on the top tag itself. Otherwise the walk starts at the
    // first '[' or '/'.
    if (end == std::string::npos)
        setLeafValue(top, datum);
    else
        placeXmpDatum(top, path, end, datum);
}

void XmpPropertyConverter::convert(const Exiv2::XmpData& xmp, ImageMetadataTagList& out)
{
    QHash<QString, TagRef> made;
    QList<TagRef> order;
    for (const auto& datum : xmp) {
        const std::string path = datum.tagName();
        const size_t end = path.find_first_of("[/");
        const std::string topName = path.substr(0, end);
        const QString prefix = QString::fromStdString(datum.groupName());
        const QString tagPath = prefix + QLatin1Char(':') + QString::fromStdString(topName);
        // The key joins group and top name. Datums History[1]/stEvt:action and
        // History[2]/stEvt:when of group xmpMM share one tag, xmpMM:History.
        TagRef tag = made.value(tagPath);
        if (!tag) {
            tag = List::makeTag(prefix, QString::fromStdString(topName), Type::Default);
            tag->nativeKeys.append(QStringLiteral("Xmp.") + prefix + QLatin1Char('.')
                                   + QString::fromStdString(topName));
            made.insert(tagPath, tag);
            order.append(tag);
        }
        place(*tag, datum);
    }
    for (const auto& tag : order)
        out.add(tag, true);
}
