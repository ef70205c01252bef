#pragma once

#include "model/MetaPropertyType.h"
#include "model/PropertyValue.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class MetaProperty;
using MetaPropertyPtr = std::unique_ptr<MetaProperty>;
using MetaPropertyList = std::vector<MetaPropertyPtr>;

// A node of a file's metadata tree. Nodes are owned by their parent's
// children list (top-level nodes by the file object); `parent` is a plain
// back reference. Built, searched and edited on one thread.
class MetaProperty
{
public:
    MetaProperty(const QString& name, PropertyValue value, QVariant key, MetaProperty* parent, bool nameUnavailable);
    virtual ~MetaProperty();
    MetaProperty(const MetaProperty&) = delete;
    MetaProperty& operator=(const MetaProperty&) = delete;

    // Picks the node class from the value and builds the node with its children.
    static MetaPropertyPtr create(const QString& name, PropertyValue value, QVariant key = {},
                                  MetaProperty* parent = nullptr, bool nameUnavailable = false);

    const QString& name() const { return m_name; }
    const QString& nameSpace() const { return m_namespace; }
    bool nameUnavailable() const { return m_nameUnavailable; }
    const QVariant& key() const { return m_key; }
    const PropertyValue& value() const { return m_value; }
    MetaPropertyType type() const { return m_type; }
    MetaProperty* parent() const { return m_parent; }
    bool isMutable() const { return m_mutable; }

    // How the dump names a node and shows its value. The tree knows no tag
    // tables: the caller passes them in (HumanReadableTool::texts).
    struct Texts
    {
        std::function<QString(const MetaProperty&)> name;
        std::function<QString(const MetaProperty&)> value;
    };

    virtual int childCount() const;
    virtual QString valueDescription() const;
    // Appends the indented dump of this node and its children to `lines`,
    // one entry a line, as read from the file: whoever shows the lines
    // escapes their control characters.
    virtual void printTree(QStringList& lines, int indent, const Texts& texts) const;

    // Empty for leaves; the container classes answer their children.
    virtual const MetaPropertyList& children() const;

protected:
    bool m_mutable = false;

private:
    QString m_name;
    QString m_namespace;
    bool m_nameUnavailable = false;
    QVariant m_key;
    PropertyValue m_value;
    MetaPropertyType m_type = MetaPropertyType::Null;
    MetaProperty* m_parent = nullptr;
};

// Textual description of a plain value (numbers, strings, dates, data, lists, maps).
QString describePlainValue(const QVariant& value);
