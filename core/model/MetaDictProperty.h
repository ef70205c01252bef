#pragma once

#include "model/CleaningInfo.h"
#include "model/MetaProperty.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// A node with named children: a dictionary, a metadata container or a
// structure tag.
class MetaDictProperty : public MetaProperty
{
public:
    MetaDictProperty(const QString& name, PropertyValue value, QVariant key, MetaProperty* parent,
                     bool nameUnavailable);

    int childCount() const override;
    QString valueDescription() const override;
    void printTree(QStringList& lines, int indent, const Texts& texts) const override;
    const MetaPropertyList& children() const override;
    MetaPropertyList& mutableChildren() { return m_children; }

    // Applies the cleaning options to the direct children; true when some pattern matched.
    virtual bool removeProperties(const CleaningInfo& info);
    // Removes the direct children matching namespace:name (LIKE[c] wildcards).
    virtual bool removeMatching(const QString& namePattern, const std::optional<QString>& namespacePattern);

    // namespace:name of every tag removed so far, in the order removed; the
    // caller reports them ("removed: ..." lines in the command-line tool).
    const QStringList& removedPaths() const { return m_removedPaths; }
    QStringList takeRemovedPaths() { return std::exchange(m_removedPaths, QStringList()); }

    // Whole-text, case-insensitive match with `*` (any run) and `?` (one character).
    static bool wildcardMatch(const QString& subject, const QString& pattern);

    static const QStringList& metadataGroups();
    static const QStringList& identifyingNames();
    static const QStringList& protectedNames();
    // Names that only describe how the picture is laid out and shown; with
    // clearAllProperties every other remaining child is removed as well.
    static const QStringList& pictureLayoutNames();
    // XMP namespaces that clear-all keeps because the picture is shown with them.
    static const QStringList& renderingNamespaces();

private:
    using ChildTest = std::function<bool(const MetaProperty&)>;
    // Each test in turn removes the children it matches among those left by
    // the tests before it (protected names stay in the tree, and a later test
    // may match them again); their tags go in one edit of the container.
    // True when any test matched and the value is a container.
    bool removeInTurn(const std::vector<ChildTest>& tests);
    MetaPropertyList m_children;
    QStringList m_removedPaths;
};
