/*
 * Declares the array node: its constructor fills m_children once from the value, and its count,
 * description and printed children all come from that list.
 */
#pragma once

#include "model/MetaProperty.h"

// A node with indexed children ("0", "1", …), each with nameUnavailable set.
class MetaArrayProperty : public MetaProperty
{
public:
    MetaArrayProperty(const QString& name, PropertyValue value, QVariant key, MetaProperty* parent,
                      bool nameUnavailable);

    int childCount() const override;
    QString valueDescription() const override;
    void printTree(QStringList& lines, int indent, const Texts& texts) const override;
    const MetaPropertyList& children() const override;

private:
    MetaPropertyList m_children;
};
