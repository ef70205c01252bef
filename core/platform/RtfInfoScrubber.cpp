/*
 * Finds the document-property groups and revision-id control words in an RTF byte stream, then
 * either reports their values or cuts their bytes out. A single pass, walk(), keeps a stack of
 * open groups and takes each group's first control word as its destination. When a property group
 * closes, walk() records a span: its start and end offsets plus a property name. Revision-id
 * control words outside the revision table become spans too. fields() runs the walk collecting
 * text; scrub() runs it without text, sorts the spans and copies the bytes between the chosen
 * ones. Both answer none when the walk fails.
 */
#include "platform/RtfInfoScrubber.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// Counts and statistics stay: they say nothing about the author.
QString keyOf(const QByteArray& destination)
{
    // Destinations recognised as direct children of \info, each with the property name reported
    // for it; any other destination gets an empty name, which walk() treats as no property.
    static const QHash<QByteArray, QString> keys = {
        {"title", QStringLiteral("Title")},
        {"subject", QStringLiteral("Subject")},
        {"author", QStringLiteral("Author")},
        {"manager", QStringLiteral("Manager")},
        {"company", QStringLiteral("Company")},
        {"operator", QStringLiteral("LastModifiedBy")},
        {"category", QStringLiteral("Category")},
        {"keywords", QStringLiteral("Keywords")},
        {"comment", QStringLiteral("Comment")},
        {"doccomm", QStringLiteral("Description")},
        {"hlinkbase", QStringLiteral("HyperlinkBase")},
        {"creatim", QStringLiteral("CreateDate")},
        {"revtim", QStringLiteral("ModifyDate")},
        {"printim", QStringLiteral("LastPrinted")},
        {"buptim", QStringLiteral("BackupDate")},
        {"version", QStringLiteral("RevisionNumber")},
        {"edmins", QStringLiteral("TotalTime")},
        {"vern", QStringLiteral("AppVersion")},
    };
    return keys.value(destination);
}

// One open brace level, pushed at '{' and popped at '}', carrying what is needed to name and value
// the group when it closes.
struct Group
{
    qsizetype start = 0;
    QByteArray destination;
    // Only the first control word becomes the destination; later ones are content or date parts.
    bool destinationSet = false;
    // Copied when the group opens, so that on close a child of \info is recognised without looking
    // back into the stack.
    QByteArray parentDestination;
    QString text;
    // Each date control word as name plus parameter: \mo with parameter 5 gives "mo5".
    QStringList dateParts;
    QString parameter;
};

// A half-open byte range [start, end) to cut, and the property it belongs to.
struct Span
{
    qsizetype start;
    qsizetype end;
    QString key;
};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Can this byte carry on a control word that ends right before it?
bool extendsWord(char c)
{
    // After a control word with no closing blank, such a byte would be read as more of its name or
    // parameter.
    return isLetter(c) || (c >= '0' && c <= '9') || c == '-';
}

// Every property group and revision id control word, with its span; false
// when the braces do not balance or binary data runs past the end.
// `openWordEnds` gets, in order, where each control word without a closing
// blank ends.
bool walk(const QByteArray& rtf, std::vector<Span>& spans, std::vector<qsizetype>& openWordEnds,
          QList<QPair<QString, QString>>* fields)
{
    std::vector<Group> stack;
    const qsizetype n = rtf.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            Group group;
            group.start = i;
            // Children of the info group carry "info" here.
            group.parentDestination = stack.empty() ? QByteArray() : stack.back().destination;
            stack.push_back(group);
            ++i;
        } else if (c == '}') {
            if (stack.empty())
                return false;
            // Copied before the pop destroys it.
            const Group group = stack.back();
            stack.pop_back();
            ++i;
            QString key;
            // Only direct children of \info are looked up by name; the generator, user properties
            // and revision table are recognised at any depth.
            if (group.parentDestination == "info")
                key = keyOf(group.destination);
            else if (group.destination == "generator")
                key = QStringLiteral("Generator");
            else if (group.destination == "userprops")
                key = QStringLiteral("UserProperties");
            else if (group.destination == "rsidtbl")
                key = QStringLiteral("RevisionIds");
            if (!key.isEmpty()) {
                // The index has already moved past '}', so the span covers the whole group, braces
                // included.
                spans.push_back({group.start, i, key});
                if (fields) {
                    QString value = group.text.trimmed();
                    // Dates win over text; a group with neither, like one holding only \version3,
                    // reports its parameter, "3".
                    if (!group.dateParts.isEmpty())
                        value = group.dateParts.join(QLatin1Char(' '));
                    else if (value.isEmpty())
                        value = group.parameter;
                    // A trailing ';' ends a value in RTF, as in {\generator Name;}, and is not
                    // part of it.
                    if (value.endsWith(QLatin1Char(';')))
                        value.chop(1);
                    fields->append({key, value});
                }
            }
        } else if (c == '\\' && i + 1 < n && isLetter(rtf[i + 1])) {
            const qsizetype start = i;
            ++i;
            const qsizetype nameStart = i;
            // At most 32 letters are taken as the name.
            while (i < n && isLetter(rtf[i]) && i - nameStart < 32)
                ++i;
            const QByteArray name = rtf.mid(nameStart, i - nameStart);
            const qsizetype parameterStart = i;
            if (i < n && rtf[i] == '-')
                ++i;
            // The parameter takes at most 11 bytes, an optional minus included.
            while (i < n && rtf[i] >= '0' && rtf[i] <= '9' && i - parameterStart < 11)
                ++i;
            const QByteArray parameter = rtf.mid(parameterStart, i - parameterStart);
            // A single blank ends the control word and belongs to it, so it is consumed.
            const bool blank = i < n && rtf[i] == ' ';
            if (blank)
                ++i;
            // True when this word starts exactly where a blank-less word ended, as \insrsid does
            // in "\pard\insrsid5 x".
            const bool followsWord = !openWordEnds.empty() && openWordEnds.back() == start;
            // Offsets only grow, so this list stays ascending, which scrub()'s binary search
            // relies on.
            if (!blank)
                openWordEnds.push_back(i);
            // \binN is followed by N raw bytes, skipped unparsed so braces or backslashes inside
            // are not taken as structure. A missing, negative or overlong N fails the whole walk.
            if (name == "bin") {
                bool ok = false;
                const qlonglong length = parameter.toLongLong(&ok);
                if (!ok || length < 0 || length > n - i)
                    return false;
                i += length;
                continue;
            }
            if (!stack.empty()) {
                Group& group = stack.back();
                if (!group.destinationSet) {
                    group.destination = name;
                    group.destinationSet = true;
                    group.parameter = QString::fromLatin1(parameter);
                } else if (name == "yr" || name == "mo" || name == "dy" || name == "hr" || name == "min"
                           || name == "sec") {
                    group.dateParts.append(QString::fromLatin1(name + parameter));
                }
            }
            // Session ids on paragraphs, runs and sections: \insrsid123 and the like.
            if (name.endsWith("rsid") && !parameter.isEmpty()
                && (stack.empty() || stack.back().destination != "rsidtbl"))
                // Right after another control word the blank stays, as that word's end.
                spans.push_back({start, followsWord && blank ? i - 1 : i, QStringLiteral("RevisionIds")});
        } else if (c == '\\' && i + 1 < n) {
            const char symbol = rtf[i + 1];
            // A \'hh escape is one character whose code is the two hex digits.
            if (symbol == '\'' && i + 3 < n) {
                if (!stack.empty() && fields)
                    stack.back().text += QChar(QString::fromLatin1(rtf.mid(i + 2, 2)).toUShort(nullptr, 16));
                i += 4;
            } else {
                // Escaped \, { and } count as text; other control symbols add nothing.
                if (!stack.empty() && fields && (symbol == '\\' || symbol == '{' || symbol == '}'))
                    stack.back().text += QLatin1Char(symbol);
                i += 2;
            }
        } else {
            // Line breaks in RTF source are not content.
            if (!stack.empty() && fields && c != '\r' && c != '\n')
                stack.back().text += QLatin1Char(c);
            ++i;
        }
    }
    // Any group still open at the end means the braces do not balance.
    return stack.empty();
}

} // namespace

bool RtfInfoScrubber::looksLikeRtf(const QByteArray& bytes)
{
    return bytes.startsWith("{\\rtf");
}

std::optional<QList<QPair<QString, QString>>> RtfInfoScrubber::fields(const QByteArray& rtf)
{
    std::vector<Span> spans;
    std::vector<qsizetype> openWordEnds;
    QList<QPair<QString, QString>> found;
    // The spans are not needed here; only the collected values are.
    if (!walk(rtf, spans, openWordEnds, &found))
        return std::nullopt;
    return found;
}

std::optional<QByteArray> RtfInfoScrubber::scrub(const QByteArray& rtf,
                                                 const std::function<bool(const QString&)>& removes,
                                                 QStringList* removedKeys)
{
    std::vector<Span> spans;
    std::vector<qsizetype> openWordEnds;
    if (!walk(rtf, spans, openWordEnds, nullptr))
        return std::nullopt;
    // Groups are reported when they close: inner spans come before the
    // groups that hold them, so order by start and skip what is inside.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.start < b.start || (a.start == b.start && a.end > b.end); });
    QByteArray out;
    out.reserve(rtf.size());
    // The first input byte not yet copied or cut.
    qsizetype at = 0;
    // Whether `out` ends in a control word that the next kept byte could
    // lengthen: "\b" + "in5 " after a cut would read as \bin5.
    bool wordOpen = false;
    // Copies [at, end). It inserts a blank when the last copied byte ended a blank-less control
    // word and the next byte could lengthen it.
    const auto keep = [&](qsizetype end) {
        // Nothing copied, so `wordOpen` keeps describing the end of `out`.
        if (end == at)
            return;
        if (wordOpen && extendsWord(rtf[at]))
            out += ' ';
        out += rtf.mid(at, end - at);
        // True only when the copied chunk ends exactly where a blank-less control word ended.
        wordOpen = std::binary_search(openWordEnds.begin(), openWordEnds.end(), end);
    };
    for (const Span& span : spans) {
        // A span inside one already cut is skipped. A span the caller keeps stays, although a
        // larger span around it can still remove it.
        if (span.start < at || !removes(span.key))
            continue;
        keep(span.start);
        at = span.end;
        // Each property name is reported once, however many spans it had.
        if (removedKeys && !removedKeys->contains(span.key))
            removedKeys->append(span.key);
    }
    // The bytes after the last cut.
    keep(rtf.size());
    return out;
}
