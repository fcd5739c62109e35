/*
 * Splits a spec's text into non-blank lines and classifies a line by its leading characters,
 * giving its kind and the text to show without the marker.
 */
#include "workshop/WorkshopSpecLines.h"

#include "platform/Text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn::WorkshopSpecLines {

namespace {

bool isBlankLine(QStringView line)
{
    // An empty line counts as blank too, since all_of is true for an empty range.
    return std::ranges::all_of(line, [](QChar c) { return c.isSpace() && c != u'\n'; });
}

} // namespace

QList<QString> lines(const QString &text)
{
    QList<QString> kept;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (!isBlankLine(line))
            kept.append(line.toString());
    }
    return kept;
}

Line specLine(const QString &line)
{
    const QString t = Text::trimBlanks(line);
    if (t.startsWith(u'#')) {
        qsizetype hashes = 0;
        while (hashes < t.size() && t[hashes] == u'#')
            ++hashes;
        // "## Decidido hoy" has two hashes, so the text shown is "Decidido hoy" and the heading is
        // accented.
        const QString shown = Text::trimBlanks(QStringView(t).mid(hashes));
        return {Line::Kind::heading, shown, shown.startsWith(u"Decidido"_s)};
    }
    // Both task forms also begin with "- ", so they must be tested before the bullet. Lowercasing
    // lets "- [X]" count as done.
    if (t.toLower().startsWith(u"- [x]"_s))
        return {Line::Kind::doneTask, Text::trimBlanks(QStringView(t).mid(5)), false};
    if (t.startsWith(u"- [ ]"_s))
        return {Line::Kind::openTask, Text::trimBlanks(QStringView(t).mid(5)), false};
    if (t.startsWith(u"- "_s))
        return {Line::Kind::bullet, u"• "_s + t.mid(2), false};
    return {Line::Kind::plain, t, false};
}

} // namespace tavorn::WorkshopSpecLines
