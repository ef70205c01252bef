/*
 * Builds an array node's children once, from a tag's element list or a plain QVariant list; any
 * other value leaves the node empty. Each child comes from MetaProperty::create with its index as
 * name and no key, and printTree shows the children between brackets, each two blanks deeper.
 */
#include "model/MetaArrayProperty.h"

MetaArrayProperty::MetaArrayProperty(const QString& name, PropertyValue value, QVariant key, MetaProperty* parent,
                                     bool nameUnavailable)
    : MetaProperty(name, std::move(value), std::move(key), parent, nameUnavailable)
{
    const PropertyValue& v = this->value();
    if (auto tag = v.tag()) {
        int i = 0;
        for (const ImageMetadataTagRef& element : tag->elements) {
            // The index is taken before the null check, so a null element leaves a gap: elements
            // [a, null, b] give children "0" and "2", and childCount is 2.
            const int index = i++;
            if (!element)
                continue;
            m_children.push_back(MetaProperty::create(QString::number(index), element, {}, this, true));
        }
    } else if (v.isPlain()) {
        const QVariantList list = v.plain().toList();
        for (qsizetype i = 0; i < list.size(); ++i)
            m_children.push_back(MetaProperty::create(QString::number(i), list[i], {}, this, true));
    }
}

int MetaArrayProperty::childCount() const
{
    return static_cast<int>(m_children.size());
}

QString MetaArrayProperty::valueDescription() const
{
    if (m_children.empty())
        return QString();
    // A single child lends its own description instead of a count.
    if (m_children.size() == 1)
        return m_children.front()->valueDescription();
    return QStringLiteral("%1 properties").arg(m_children.size());
}

const MetaPropertyList& MetaArrayProperty::children() const
{
    return m_children;
}

void MetaArrayProperty::printTree(QStringList& lines, int indent, const Texts& texts) const
{
    const QString blanks(qMax(indent, 0), QLatin1Char(' '));
    const QString name = nameUnavailable() ? QString() : texts.name(*this);
    lines.append(blanks + name + QStringLiteral(": ["));
    for (const MetaPropertyPtr& child : m_children)
        child->printTree(lines, indent + 2, texts);
    lines.append(blanks + QStringLiteral("]"));
}
