#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// Whole-text, case-insensitive wildcard match: `*` any run (colons
// included), `?` exactly one code point; case folded per code point. The one
// matcher for tag names and key lists everywhere in the core.
class WildcardMatcher
{
public:
    explicit WildcardMatcher(QStringView pattern);

    bool matches(QStringView subject) const;
    // Matches `head` ":" `tail` without building the joined text.
    bool matchesJoined(QStringView head, QStringView tail) const;

    static bool match(QStringView subject, QStringView pattern);
    static bool matchesAny(QStringView subject, const QStringList& patterns);

private:
    std::vector<char32_t> m_folded;
};
