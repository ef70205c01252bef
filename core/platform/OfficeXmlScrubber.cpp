/*
 * Edits office XML parts as text, so every byte the policy does not pick keeps its form. scrub
 * decodes the part, gathers the text of each leaf element in a first pass, then reads again and
 * hands the policy each start element with its namespace, name, attributes, ancestors and leaf
 * text. The returned Edit becomes splices, ranges of the decoded text to replace; these are
 * applied in order at the end and the result is encoded back to UTF-8. The possible edits are:
 * remove an element, replace its content, or remove or rewrite its attributes. fields uses the
 * same decoding and token checks to list each leaf element with its parent and text. A part with
 * another declared encoding, a document type or malformed XML is refused.
 */
#include "platform/OfficeXmlScrubber.h"

#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");

// Replaces the source characters [start, end) with text; positions are QString indexes into the
// decoded part.
struct Splice
{
    qint64 start;
    qint64 end;
    QString text;
};

void setProblem(QString* problem, const QString& text)
{
    if (problem)
        *problem = text;
}

// Always escapes &, < and >. A quote character is escaped only when it matches quote, e.g. with
// quote '"' the value a"b becomes a&quot;b; element text passes no quote, so its quotes stay.
QString escaped(const QString& value, QChar quote = QChar())
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else if (c == quote && c == QLatin1Char('"'))
            out += QStringLiteral("&quot;");
        else if (c == quote && c == QLatin1Char('\''))
            out += QStringLiteral("&apos;");
        else
            out += c;
    }
    return out;
}

// The text of the part without a byte-order mark, or none when it is not
// UTF-8 throughout.
std::optional<QString> decoded(const QByteArray& xml, QString* problem)
{
    // Any invalid UTF-8 sequence sets hasError and refuses the part.
    const QByteArray body = xml.startsWith(utf8Bom) ? xml.mid(utf8Bom.size()) : xml;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError()) {
        setProblem(problem, QStringLiteral("a part is not UTF-8"));
        return std::nullopt;
    }
    return text;
}

// Copies the current start element: its namespace, its local name, every attribute keyed by
// namespace URI and local name, and the ancestors' pairs from the root down.
OfficeXmlScrubber::Element elementAt(const QXmlStreamReader& reader, const QList<QPair<QString, QString>>& ancestors)
{
    OfficeXmlScrubber::Element element;
    element.namespaceUri = reader.namespaceUri().toString();
    element.name = reader.name().toString();
    element.ancestors = ancestors;
    for (const QXmlStreamAttribute& attribute : reader.attributes())
        element.attributes.append(
            {{attribute.namespaceUri().toString(), attribute.name().toString()}, attribute.value().toString()});
    return element;
}

// Whether the reader may go on: a declaration of another encoding or a
// document type (entities) is refused.
bool acceptable(const QXmlStreamReader& reader, QString* problem)
{
    // An empty encoding means no declaration, which is accepted.
    if (reader.tokenType() == QXmlStreamReader::StartDocument) {
        const QString encoding = reader.documentEncoding().toString();
        if (!encoding.isEmpty() && encoding.compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) != 0) {
            setProblem(problem, QStringLiteral("a part declares the encoding ") + encoding);
            return false;
        }
    }
    // Any DTD token refuses the part, whatever it holds, so no entity declaration reaches the
    // reader.
    if (reader.tokenType() == QXmlStreamReader::DTD) {
        setProblem(problem, QStringLiteral("a part declares a document type"));
        return false;
    }
    return true;
}

// An attribute of a start tag as written: from the blank before its name to
// its closing quote, and the quote it uses.
struct WrittenAttribute
{
    QString name;
    // Positions count from the tag's '<': start is the blank before the name, valueStart the first
    // character after the opening quote, and end one past the closing quote.
    qint64 start;
    qint64 valueStart;
    qint64 end;
    QChar quote;
};

// The attributes of the start tag `tag` (known to be well-formed).
std::vector<WrittenAttribute> writtenAttributes(QStringView tag)
{
    std::vector<WrittenAttribute> found;
    // Skips the '<' and the element's name.
    qint64 i = 1;
    while (i < tag.size() && !tag[i].isSpace() && tag[i] != QLatin1Char('>') && tag[i] != QLatin1Char('/'))
        ++i;
    while (i < tag.size()) {
        // start includes the leading blanks, so removing [start, end) leaves no doubled space.
        const qint64 start = i;
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        if (i >= tag.size() || tag[i] == QLatin1Char('>') || tag[i] == QLatin1Char('/'))
            break;
        const qint64 nameStart = i;
        while (i < tag.size() && !tag[i].isSpace() && tag[i] != QLatin1Char('='))
            ++i;
        const QString name = tag.mid(nameStart, i - nameStart).toString();
        // Skips the '=' and any blanks up to the opening quote.
        while (i < tag.size() && tag[i] != QLatin1Char('"') && tag[i] != QLatin1Char('\''))
            ++i;
        if (i >= tag.size())
            break;
        const QChar quote = tag[i];
        const qint64 valueStart = i + 1;
        i = valueStart;
        while (i < tag.size() && tag[i] != quote)
            ++i;
        // e.g. in <a x="1"> the attribute x has start 2, valueStart 6 and end 8.
        found.push_back({name, start, valueStart, i + 1, quote});
        ++i;
    }
    return found;
}

// Turns a (namespace URI, local name) key into the prefix:name the tag spells, because written
// attributes are matched by their text; empty when the element has no such attribute.
QString qualifiedName(const QXmlStreamReader& reader, const QPair<QString, QString>& attribute)
{
    for (const QXmlStreamAttribute& a : reader.attributes()) {
        if (a.namespaceUri() == attribute.first && a.name() == attribute.second)
            return a.qualifiedName().toString();
    }
    return QString();
}

// The splices that edit the attributes of the start tag at [start, end).
void editAttributes(const QXmlStreamReader& reader, const QString& source, qint64 start, qint64 end,
                    const OfficeXmlScrubber::Edit& edit, std::vector<Splice>& splices)
{
    // Without attribute edits the tag is not scanned.
    if (edit.removedAttributes.isEmpty() && edit.replacedAttributes.isEmpty())
        return;
    const std::vector<WrittenAttribute> written = writtenAttributes(QStringView(source).mid(start, end - start));
    auto find = [&](const QPair<QString, QString>& attribute) -> const WrittenAttribute* {
        const QString name = qualifiedName(reader, attribute);
        if (name.isEmpty())
            return nullptr;
        for (const WrittenAttribute& w : written) {
            if (w.name == name)
                return &w;
        }
        return nullptr;
    };
    std::vector<Splice> local;
    for (const auto& attribute : edit.removedAttributes) {
        if (const WrittenAttribute* w = find(attribute))
            local.push_back({start + w->start, start + w->end, QString()});
    }
    for (const auto& [attribute, value] : edit.replacedAttributes) {
        // A replacement covers only the value between the quotes and keeps the quote character, so
        // the new value is escaped for that quote.
        if (const WrittenAttribute* w = find(attribute))
            local.push_back({start + w->valueStart, start + w->end - 1, escaped(value, w->quote)});
    }
    // Sorted by start so the splices of one tag stay in order; tags are visited in document order.
    std::sort(local.begin(), local.end(), [](const Splice& a, const Splice& b) { return a.start < b.start; });
    splices.insert(splices.end(), local.begin(), local.end());
}

} // namespace

QString OfficeXmlScrubber::Element::attribute(const QString& uri, const QString& local) const
{
    for (const auto& [key, value] : attributes) {
        if (key.first == uri && key.second == local)
            return value;
    }
    return QString();
}

std::optional<QByteArray> OfficeXmlScrubber::scrub(const QByteArray& xml, const Policy& policy, bool* changed,
                                                   QString* problem)
{
    // Cleared first, so an early failure never leaves the flag set.
    if (changed)
        *changed = false;
    const std::optional<QString> source = decoded(xml, problem);
    if (!source)
        return std::nullopt;
    // The policy may look at an element's text before the edit is chosen:
    // a first pass gathers the text of every leaf by where it starts.
    QHash<qint64, QString> leafTexts;
    {
        QXmlStreamReader first(*source);
        qint64 start = -1;
        QString text;
        bool leaf = false;
        while (!first.atEnd()) {
            first.readNext();
            if (first.tokenType() == QXmlStreamReader::StartElement) {
                // The last '<' before the reader's offset is where the tag starts; the second pass
                // uses the same rule, so the keys match.
                start = source->lastIndexOf(QLatin1Char('<'), first.characterOffset() - 1);
                text.clear();
                // An element counts as a leaf when its end tag comes with no child start in
                // between; e.g. in <a>x<b>y</b></a> only b gets a text, "y". Errors are ignored
                // here and caught in the second pass.
                leaf = true;
            } else if (first.tokenType() == QXmlStreamReader::Characters) {
                text += first.text();
            } else if (first.tokenType() == QXmlStreamReader::EndElement) {
                if (leaf)
                    leafTexts.insert(start, text);
                leaf = false;
            }
        }
    }
    QXmlStreamReader reader(*source);
    QList<QPair<QString, QString>> ancestors;
    std::vector<Splice> splices;
    // before is the end of the previous token; for a start element it moves back to the tag's '<'.
    qint64 before = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        const qint64 after = reader.characterOffset();
        // Each token is checked before any edit is chosen.
        if (!acceptable(reader, problem))
            return std::nullopt;
        if (reader.tokenType() == QXmlStreamReader::EndElement) {
            if (!ancestors.isEmpty())
                ancestors.removeLast();
        } else if (reader.tokenType() == QXmlStreamReader::StartElement) {
            // The reader may have read one character past the token before
            // (the '<' that ended a text); a tag holds no other '<'.
            before = source->lastIndexOf(QLatin1Char('<'), after - 1);
            Element element = elementAt(reader, ancestors);
            element.text = leafTexts.value(before);
            const Edit edit = policy(element);
            if (edit.remove) {
                // skipCurrentElement reads through the matching end tag, so the splice runs from
                // the '<' to just past that tag.
                reader.skipCurrentElement();
                if (reader.hasError())
                    break;
                splices.push_back({before, reader.characterOffset(), QString()});
                before = reader.characterOffset();
                continue;
            }
            // Attribute edits apply even when the element's content is then replaced.
            editAttributes(reader, *source, before, after, edit, splices);
            if (edit.text) {
                // Everything up to the element's own end tag becomes the text.
                int depth = 1;
                // Reads through the matching end tag, counting nested starts so that an inner end
                // tag does not stop the loop early.
                while (depth > 0 && !reader.atEnd()) {
                    reader.readNext();
                    if (!acceptable(reader, problem))
                        return std::nullopt;
                    if (reader.tokenType() == QXmlStreamReader::StartElement)
                        ++depth;
                    else if (reader.tokenType() == QXmlStreamReader::EndElement)
                        --depth;
                }
                if (reader.hasError())
                    break;
                // innerEnd is the '<' of the element's end tag. For <a/> the start and end tokens
                // share one offset, so innerEnd falls before after and nothing is spliced.
                const qint64 innerEnd = source->lastIndexOf(QLatin1Char('<'), reader.characterOffset() - 1);
                // A self-closing element has no value to replace.
                if (innerEnd > after)
                    splices.push_back({after, innerEnd, escaped(*edit.text)});
                before = reader.characterOffset();
                continue;
            }
            // Only elements read token by token are pushed; removed and text-replaced elements
            // have already consumed their end tag.
            ancestors.append({reader.namespaceUri().toString(), reader.name().toString()});
        }
        before = after;
    }
    if (reader.hasError()) {
        setProblem(problem,
                   QStringLiteral("a part is not well-formed XML (") + reader.errorString() + QLatin1Char(')'));
        return std::nullopt;
    }
    // With nothing to change, the input bytes come back as they were, byte-order mark included.
    if (splices.empty())
        return xml;

    QString out;
    out.reserve(source->size());
    qint64 at = 0;
    for (const Splice& splice : splices) {
        // A splice that starts inside one already applied is dropped; e.g. an attribute both
        // removed and replaced keeps only the removal, which starts earlier.
        if (splice.start < at)
            continue;
        out += QStringView(*source).mid(at, splice.start - at);
        out += splice.text;
        at = splice.end;
    }
    out += QStringView(*source).mid(at);
    QByteArray result = out.toUtf8();
    // The byte-order mark stripped before decoding is restored.
    if (xml.startsWith(utf8Bom))
        result.prepend(utf8Bom);
    // changed compares bytes, so an edit that writes a value back unchanged reports false.
    if (changed)
        *changed = result != xml;
    return result;
}

// Walks the tokens like the first pass of scrub, but any unacceptable token or XML error gives
// none.
std::optional<QList<OfficeXmlScrubber::Field>> OfficeXmlScrubber::fields(const QByteArray& xml)
{
    const std::optional<QString> source = decoded(xml, nullptr);
    if (!source)
        return std::nullopt;
    QXmlStreamReader reader(*source);
    QList<QPair<QString, QString>> ancestors;
    QList<Element> open;
    QString text;
    bool leaf = false;
    QList<Field> found;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!acceptable(reader, nullptr))
            return std::nullopt;
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement:
            // open holds the chain of start elements, so each leaf's parent is the entry before
            // it.
            open.append(elementAt(reader, ancestors));
            ancestors.append({reader.namespaceUri().toString(), reader.name().toString()});
            text.clear();
            leaf = true;
            break;
        case QXmlStreamReader::Characters:
            text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            // A leaf at the root is paired with a default Element as its parent.
            if (leaf && !open.isEmpty())
                found.append({open.last(), open.size() > 1 ? open.at(open.size() - 2) : Element(), text});
            if (!open.isEmpty())
                open.removeLast();
            if (!ancestors.isEmpty())
                ancestors.removeLast();
            text.clear();
            leaf = false;
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return std::nullopt;
    return found;
}
