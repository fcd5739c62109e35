/*
 * Flattens a styled line into one string, so that a test can compare it with a literal. Runs come
 * first in their stored order, then the paragraph, block kind, decorations, image and first link,
 * joined by spaces. Values at their defaults are left out, so an unstyled line gives an empty
 * string and expectations stay short.
 */
#pragma once

#include "editor/text/MarkdownStyle.h"

#include <QStringList>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// A compact, readable form of one line's styling, for tables of cases:
// runs as attrs'text', then the paragraph, block and decorations.
inline QString describe(const LineStyle &line, QStringView text)
{
    QStringList parts;
    for (const StyleRun &run : line.runs) {
        const CharStyle &c = run.style;
        // Text in the default style is not shown at all, so gaps between the listed runs are plain
        // text.
        if (c == CharStyle())
            continue;
        QStringList attrs;
        switch (c.font) {
        case CharStyle::Font::hidden:
            attrs << u"hidden"_s;
            break;
        case CharStyle::Font::mono:
            attrs << u"mono"_s;
            break;
        case CharStyle::Font::heading:
            attrs << u"h%1"_s.arg(c.headingLevel);
            break;
        case CharStyle::Font::body:
            break;
        }
        if (c.bold)
            attrs << u"bold"_s;
        if (c.italic)
            attrs << u"italic"_s;
        if (c.strike)
            attrs << u"strike"_s;
        if (c.underline)
            attrs << u"underline"_s;
        if (c.codeBackground)
            attrs << u"codebg"_s;
        if (c.link >= 0)
            attrs << u"link"_s;
        // The names are indexed by the enum's value, so their order must follow CharStyle::Ink.
        // Body and link inks are never printed, nor is the ink of hidden text.
        if (c.font != CharStyle::Font::hidden) {
            static const char *inks[] = {"", "strong", "faint", "hint", "secondary", "clear", "code", "link"};
            if (c.ink != CharStyle::Ink::body && c.ink != CharStyle::Ink::link)
                attrs << QString::fromLatin1(inks[int(c.ink)]);
        }
        // Kerning smaller than 1 either way is dropped: 0.5 is not shown, -2 gives kern-2.
        if (qAbs(c.kern) >= 1)
            attrs << u"kern%1"_s.arg(c.kern);
        // A bold run over "hola" becomes bold'hola'. Run positions count from the start of text,
        // so the caller must pass the line's own text.
        parts << attrs.join(u'+') + u'\'' + text.mid(run.start, run.length).toString() + u'\'';
    }
    const ParagraphStyle &p = line.paragraph;
    const ParagraphStyle plain;
    // A collapsed paragraph hides its other values, even when they are set.
    if (p.collapsed)
        parts << u"collapsed"_s;
    else if (!(p == plain)) {
        QStringList values;
        if (p.indent || p.firstIndent)
            values << u"indent=%1/%2"_s.arg(p.firstIndent).arg(p.indent);
        if (p.tail)
            values << u"tail=%1"_s.arg(p.tail);
        if (p.before)
            values << u"before=%1"_s.arg(p.before);
        if (p.minHeight)
            values << u"min=%1"_s.arg(p.minHeight);
        // Compared with the default instead of zero, so an explicit 0 still shows if the default
        // is something else.
        if (p.after != plain.after)
            values << u"after=%1"_s.arg(p.after);
        parts << u"¶ "_s + values.join(u' ');
    }
    if (line.block == BlockKind::quote)
        parts << u"quote"_s;
    if (line.block == BlockKind::code)
        parts << u"code"_s;
    for (const Decoration &d : line.decorations) {
        // Indexed by the decoration's kind, so the order must match that enum. A task at 0 of
        // length 3 reads task@0+3.
        static const char *kinds[] = {"bullet", "task", "taskDone", "rule"};
        parts << u"%1@%2+%3"_s.arg(QString::fromLatin1(kinds[int(d.kind)])).arg(d.start).arg(d.length);
    }
    if (line.image)
        parts << u"image %1x%2"_s.arg(line.image->image.size().width()).arg(line.image->image.size().height());
    if (!line.links.isEmpty())
        parts << u"→ "_s + line.links.first().url.toString();
    return parts.join(u' ');
}

} // namespace tavorn::test
