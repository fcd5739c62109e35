/*
 * Turns a short text into escaped HTML in three passes. Code spans are found first, line by line;
 * then the strong, emphasis and link spans that do not clash with them are added and arranged as a
 * forest; a recursive walk then writes tags around the escaped characters. Spans refer to each
 * other by index in one list, and their offsets all point into the one text. A span refused a
 * place in the forest gets no tag, so its markers appear as typed.
 */
#include "pm/InlineMarkdown.h"

#include "editor/text/InlineSpans.h"

#include <QHash>
#include <QList>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn::InlineMarkdown {

namespace {

// The order matters: layOut breaks ties by it, and code has to come first.
enum class Kind { code, strong, emphasis, link };

struct Span
{
    Kind kind;
    InlineSpan where;
    QList<qsizetype> children;
};

// `code` spans: a run of backticks up to the next run of the same length on
// the same line. Each run is looked for once per length, left to right, so
// the scan stays linear however many runs never close.
QList<InlineSpan> codeSpans(QStringView text)
{
    struct Run
    {
        qsizetype start;
        qsizetype length;
    };
    QList<InlineSpan> spans;
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        QList<Run> runs;
        for (qsizetype p = lineStart; p < lineEnd;) {
            if (text[p] != u'`') {
                ++p;
                continue;
            }
            const qsizetype start = p;
            while (p < lineEnd && text[p] == u'`')
                ++p;
            runs.append({start, p - start});
        }
        // The runs of each length, in order, and how far each list is used.
        QHash<qsizetype, QList<qsizetype>> byLength;
        for (qsizetype i = 0; i < runs.size(); ++i)
            byLength[runs[i].length].append(i);
        QHash<qsizetype, qsizetype> nextOf;
        qsizetype usedUpTo = -1; // runs up to this index are inside a span
        // With runs of length 1, 2 and 1 at offsets 0, 2 and 5, the first run closes at the third:
        // the span is 0 to 6, its content 1 to 5, and the run of 2 between them is skipped as
        // content.
        for (qsizetype i = 0; i < runs.size(); ++i) {
            if (i <= usedUpTo)
                continue;
            const QList<qsizetype> &same = byLength[runs[i].length];
            qsizetype &next = nextOf[runs[i].length];
            while (next < same.size() && same[next] <= i)
                ++next;
            if (next >= same.size())
                continue;
            const qsizetype closer = same[next];
            const Run open = runs[i];
            const Run close = runs[closer];
            if (close.start > open.start + open.length) {
                spans.append({open.start, close.start + close.length, open.start + open.length, close.start, 0, 0});
                usedUpTo = closer;
            }
        }
        lineStart = lineEnd + 1;
    }
    return spans;
}

bool inside(qsizetype start, qsizetype end, qsizetype from, qsizetype to)
{
    return start >= from && end <= to;
}

bool intersects(const InlineSpan &a, const InlineSpan &b)
{
    return a.start < b.end && b.start < a.end;
}

// Every span that shows, as a forest: codes first, the others only where
// they neither cut a code span nor cross an earlier span.
QList<Span> layOut(QStringView text, QList<qsizetype> &roots)
{
    QList<Span> spans;
    const QList<InlineSpan> codes = codeSpans(text);
    for (const InlineSpan &code : codes)
        spans.append({Kind::code, code, {}});
    const auto addUnlessCut = [&](Kind kind, const QList<InlineSpan> &found) {
        for (const InlineSpan &span : found) {
            // A code span wholly within the span's content is fine. One that crosses a marker,
            // reaches into a link's target or surrounds the span rules the span out.
            const bool cut = std::ranges::any_of(codes, [&](const InlineSpan &code) {
                return intersects(code, span) && !inside(code.start, code.end, span.firstStart, span.firstEnd);
            });
            if (!cut)
                spans.append({kind, span, {}});
        }
    };
    addUnlessCut(Kind::strong, InlineSpans::strong(text));
    addUnlessCut(Kind::emphasis, InlineSpans::emphasis(text));
    addUnlessCut(Kind::link, InlineSpans::links(text));

    QList<qsizetype> order(spans.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    // Outer spans come before inner ones: at equal starts the longer goes first, so 0 to 10
    // precedes 0 to 4 and is already open when the shorter one looks for its parent.
    std::ranges::sort(order, [&](qsizetype a, qsizetype b) {
        const InlineSpan &x = spans[a].where;
        const InlineSpan &y = spans[b].where;
        if (x.start != y.start)
            return x.start < y.start;
        if (x.end != y.end)
            return x.end > y.end;
        return spans[a].kind < spans[b].kind; // a code before what it equals
    });
    QList<qsizetype> open;
    for (const qsizetype index : order) {
        const Span &span = spans[index];
        // The stack holds the chain of spans around the current start; those that end at or before
        // it cannot be parents.
        while (!open.isEmpty() && spans[open.last()].where.end <= span.where.start)
            open.removeLast();
        if (!open.isEmpty()) {
            const Span &parent = spans[open.last()];
            const bool fits = parent.kind != Kind::code
                && inside(span.where.start, span.where.end, parent.where.firstStart, parent.where.firstEnd);
            // Checked against the whole chain, as a link may sit inside bold text inside another
            // link.
            const bool linkInLink = span.kind == Kind::link
                && std::ranges::any_of(open, [&](qsizetype o) { return spans[o].kind == Kind::link; });
            // A refused span stays off the stack too, so later spans are never nested in it.
            if (!fits || linkInLink)
                continue;
            spans[open.last()].children.append(index);
        } else {
            roots.append(index);
        }
        open.append(index);
    }
    return spans;
}

void emit(QStringView text, const QList<Span> &spans, const QList<qsizetype> &children, qsizetype from, qsizetype to,
          QString &out)
{
    qsizetype at = from;
    for (const qsizetype index : children) {
        const Span &span = spans[index];
        out += text.mid(at, span.where.start - at).toString().toHtmlEscaped();
        QString inner;
        // Only the content is passed down, and the text resumes at the span's end, so the markers
        // vanish: in a strong span from 2 to 7 with content 4 to 5, offsets 2, 3, 5 and 6 are
        // skipped.
        emit(text, spans, span.children, span.where.firstStart, span.where.firstEnd, inner);
        switch (span.kind) {
        case Kind::code:
            out += u"<code>"_s + inner + u"</code>"_s;
            break;
        case Kind::strong:
            out += u"<b>"_s + inner + u"</b>"_s;
            break;
        case Kind::emphasis:
            out += u"<i>"_s + inner + u"</i>"_s;
            break;
        case Kind::link: {
            const QString target
                = text.mid(span.where.secondStart, span.where.secondEnd - span.where.secondStart).toString();
            // Both values go into a single arg call, so a %2 within the target is not taken for a
            // placeholder. Escaping the target also keeps a quote in it from ending the attribute.
            out += isClickable(target) ? u"<a href=\"%1\">%2</a>"_s.arg(target.toHtmlEscaped(), inner) : inner;
            break;
        }
        }
        at = span.where.end;
    }
    out += text.mid(at, to - at).toString().toHtmlEscaped();
}

} // namespace

bool isClickable(const QString &target)
{
    const QUrl url(target, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"tavorn")
        return true;
    // A relative target has no scheme and ends up refused here as well.
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString toHtml(const QString &text)
{
    QList<qsizetype> roots;
    const QList<Span> spans = layOut(text, roots);
    QString body;
    emit(text, spans, roots, 0, text.size(), body);
    return u"<div style=\"white-space: pre-wrap;\">"_s + body + u"</div>"_s;
}

} // namespace tavorn::InlineMarkdown
