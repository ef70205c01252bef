#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Edits an XML part of an office document in place: a streaming reader finds
// the elements and attributes to remove or neutralise, and only those spans of
// the original text change; declarations, namespaces, quoting, whitespace and
// everything else stay byte for byte. Parts must be UTF-8 (what both package
// formats write); a document type declaration is refused, so no entity can
// expand. Bytes in, bytes out; nothing throws.
class OfficeXmlScrubber
{
public:
    // An element as the policy sees it, with its ancestors' names.
    struct Element
    {
        QString namespaceUri;
        QString name;
        // namespace URI -> local name -> value, for the attributes it carries.
        QList<QPair<QPair<QString, QString>, QString>> attributes;
        // Namespace URI and local name of each ancestor, outermost first.
        QList<QPair<QString, QString>> ancestors;
        // The text of an element without child elements.
        QString text;

        QString attribute(const QString& namespaceUri, const QString& name) const;
    };

    struct Edit
    {
        // The element and all it holds go.
        bool remove = false;
        // Its text content becomes this (escaped here).
        std::optional<QString> text;
        // Attributes (namespace URI, local name) that go.
        QList<QPair<QString, QString>> removedAttributes;
        // Attributes (namespace URI, local name) that get a new value.
        QList<QPair<QPair<QString, QString>, QString>> replacedAttributes;
    };

    using Policy = std::function<Edit(const Element&)>;

    // The edited part, or none with the reason in `problem` (malformed XML,
    // another encoding, a document type declaration). `changed` tells whether
    // anything was edited; the answer is then the input itself.
    static std::optional<QByteArray> scrub(const QByteArray& xml, const Policy& policy, bool* changed = nullptr,
                                           QString* problem = nullptr);

    // Every element without child elements, with its text and its parent,
    // in document order; none when the part is not well-formed.
    struct Field
    {
        Element element;
        Element parent;
        QString text;
    };
    static std::optional<QList<Field>> fields(const QByteArray& xml);
};
