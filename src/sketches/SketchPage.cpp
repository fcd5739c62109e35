/*
 * Reads and rewrites the Markdown of a sketch page: its HTML block, its notes and its pins. The
 * functions share no state and work on the whole content, so changing pins means reading them with
 * comments(), editing the list and storing what withComments() returns.
 */
#include "sketches/SketchPage.h"

#include "model/PageSections.h"
#include "platform/Text.h"

using namespace Qt::StringLiterals;

namespace tavorn::SketchPage {

const QString commentsHeading = u"## Comentarios"_s;
const QString placeholder = u"## Pantallas\n\nTavorn está dibujando…\n"_s;

std::optional<QString> html(const QString &content)
{
    static const QString opening = u"```html"_s;
    static const QString closing = u"\n```"_s;
    // The closing fence must start a line, so backticks within a line of HTML do not end the
    // block. The search starts right after the opening, so an empty "```html\n```" is found as a
    // block and then refused for its empty text.
    const qsizetype open = content.indexOf(opening);
    if (open < 0)
        return std::nullopt;
    const qsizetype start = open + opening.size();
    const qsizetype close = content.indexOf(closing, start);
    if (close < 0)
        return std::nullopt;
    QString document = Text::trimWhitespace(QStringView(content).mid(start, close - start));
    if (document.isEmpty())
        return std::nullopt;
    return document;
}

QString notes(const QString &content)
{
    return PageSections::section(content, u"Notas de Tavorn"_s);
}

QList<SketchComment> comments(const QString &content)
{
    QList<SketchComment> pins;
    const QString section = PageSections::section(content, u"Comentarios"_s);
    // The id is the count of pins so far, so of three lines whose middle one is no pin, the others
    // get 0 and 1.
    for (QStringView line : QStringView(section).split(u'\n', Qt::SkipEmptyParts)) {
        if (std::optional<SketchComment> pin = SketchComment::read(line, int(pins.size())))
            pins.append(std::move(*pin));
    }
    return pins;
}

// Replaces the whole section: lines in it that are not pins are lost, and an empty list leaves
// just the heading.
QString withComments(const QString &content, const QList<SketchComment> &comments)
{
    QStringList lines;
    for (const SketchComment &comment : comments) {
        if (comment.isWritable())
            lines.append(comment.line());
    }
    const QString section = commentsHeading + u"\n\n"_s + lines.join(u'\n') + u'\n';

    const qsizetype heading = content.indexOf(commentsHeading);
    if (heading < 0)
        return Text::trimWhitespace(content) + u"\n\n"_s + section;
    QString written = content.left(heading) + section;
    // The blank after the hashes keeps a "### " heading from ending the section. The line break
    // found is skipped below, because a blank line has just been written before the next heading.
    // Without a next heading the section runs to the end.
    const qsizetype next = content.indexOf(u"\n## "_s, heading + commentsHeading.size());
    if (next >= 0) {
        written += u'\n';
        written += QStringView(content).mid(next + 1);
    }
    return written;
}

} // namespace tavorn::SketchPage
