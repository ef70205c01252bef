#include "platform/WildcardMatcher.h"

namespace {

// Case folding per code point, as QString::toCaseFolded does it (simple
// folding, one code point each); a lone surrogate reads as U+FFFD, as in
// QString::toUcs4. ASCII, nearly every tag name, takes the short way.
inline char32_t foldedAt(QStringView text, qsizetype& pos)
{
    char32_t c = text[pos++].unicode();
    if (c < 0x80)
        return c - U'A' < 26u ? c + (U'a' - U'A') : c;
    if (QChar::isSurrogate(c)) {
        if (QChar::isHighSurrogate(c) && pos < text.size() && text[pos].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[pos++].unicode());
        else
            c = QChar::ReplacementCharacter;
    }
    return QChar::toCaseFolded(c);
}

void appendFolded(QStringView text, std::vector<char32_t>& out)
{
    for (qsizetype pos = 0; pos < text.size();)
        out.push_back(foldedAt(text, pos));
}

// `head`, or `head` ":" `tail` when joined, read as folded code points
// without building the joined text. Positions count UTF-16 units.
struct FoldedText
{
    QStringView head;
    bool joined;
    QStringView tail;

    qsizetype size() const { return joined ? head.size() + 1 + tail.size() : head.size(); }

    // The code point at `pos`; `pos` moves past it.
    char32_t next(qsizetype& pos) const
    {
        if (!joined || pos < head.size())
            return foldedAt(head, pos);
        if (pos == head.size()) {
            ++pos;
            return U':';
        }
        qsizetype inTail = pos - head.size() - 1;
        const char32_t c = foldedAt(tail, inTail);
        pos = head.size() + 1 + inTail;
        return c;
    }
};

// Whole text; `*` any run (colons included), `?` exactly one code point.
bool matchFolded(const FoldedText& subject, const std::vector<char32_t>& pattern)
{
    const qsizetype length = subject.size();
    const size_t count = pattern.size();
    qsizetype si = 0;
    size_t pi = 0;
    bool star = false;
    size_t starP = 0;
    qsizetype starS = 0;
    while (si < length) {
        if (pi < count && pattern[pi] == U'*') {
            star = true;
            starP = pi++;
            starS = si;
            continue;
        }
        qsizetype after = si;
        const char32_t c = subject.next(after);
        if (pi < count && (pattern[pi] == U'?' || pattern[pi] == c)) {
            ++pi;
            si = after;
        } else if (star) {
            pi = starP + 1;
            subject.next(starS);
            si = starS;
        } else {
            return false;
        }
    }
    while (pi < count && pattern[pi] == U'*')
        ++pi;
    return pi == count;
}

} // namespace

WildcardMatcher::WildcardMatcher(QStringView pattern)
{
    m_folded.reserve(static_cast<size_t>(pattern.size()));
    appendFolded(pattern, m_folded);
}

bool WildcardMatcher::matches(QStringView subject) const
{
    return matchFolded(FoldedText{subject, false, {}}, m_folded);
}

bool WildcardMatcher::matchesJoined(QStringView head, QStringView tail) const
{
    return matchFolded(FoldedText{head, true, tail}, m_folded);
}

bool WildcardMatcher::match(QStringView subject, QStringView pattern)
{
    return WildcardMatcher(pattern).matches(subject);
}

bool WildcardMatcher::matchesAny(QStringView subject, const QStringList& patterns)
{
    for (const QString& pattern : patterns) {
        if (match(subject, pattern))
            return true;
    }
    return false;
}
