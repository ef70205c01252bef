#pragma once

#include <QStringList>

// The well-known property names offered when a custom property is added.
class PropertySuggestions
{
public:
    // The local names (after the last ':') of the well-known keys, without
    // those already `listed`.
    static QStringList names(const QStringList& listed);
};
