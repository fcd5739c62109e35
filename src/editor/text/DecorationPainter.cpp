/*
 * Paints the block backgrounds, marks, tables and images that lie behind the text, reading them
 * from the LineStyle attached to each block. paint() walks the blocks twice: first for runs of
 * code and quotes, then for tables, decorations and images, which therefore lie over the
 * backgrounds. Runs and tables are followed beyond the blocks asked for, so they are drawn at full
 * size. Geometry turns blocks and text positions into document coordinates for both passes.
 */
#include "editor/text/DecorationPainter.h"

#include "editor/text/EditorColors.h"
#include "editor/text/MarkdownTextEdit.h"
#include "ui/style/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QPainterPath>
#include <QSet>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace tavorn::DecorationPainter {

namespace {

// Document coordinates: the painter is the document layout's.
struct Geometry
{
    // Borrowed: a Geometry must not outlive its view.
    const MarkdownTextEdit &view;

    // The block's share of the height, spacing included, as the text system
    // counts line fragments: from above its own spacing before to the top of
    // the next block's spacing before.
    QRectF fragment(const QTextBlock &block) const
    {
        const LineStyle *style = LiveStyling::lineStyle(block);
        const qreal before = style ? style->paragraph.before : 0;
        const QRectF bounds = view.document()->documentLayout()->blockBoundingRect(block);
        // The bounding rectangle starts below the block's spacing, so the spacing is taken off to
        // include it, except for the first block. With bounds at 100 and 8 before, the fragment
        // starts at 92; if the next block is at 130 with 4 before, it ends at 126, exactly where
        // the next one starts.
        const qreal top = bounds.top() - (block.blockNumber() == 0 ? 0 : before);
        qreal bottom;
        const QTextBlock next = block.next();
        if (next.isValid()) {
            const LineStyle *nextStyle = LiveStyling::lineStyle(next);
            bottom = view.document()->documentLayout()->blockBoundingRect(next).top()
                - (nextStyle ? nextStyle->paragraph.before : 0);
        } else {
            // With no next block to measure against, the last one ends after its own spacing.
            bottom = bounds.bottom() + (style ? style->paragraph.after : 0);
        }
        // A collapsed block counts for at most 1 of height, whatever its text would take.
        if (style && style->paragraph.collapsed)
            bottom = qMin(bottom, top + 1);
        return QRectF(0, top, view.document()->textWidth(), qMax<qreal>(0, bottom - top));
    }

    // Falls back to the top of the block when the position has no line, as before the block is
    // laid out.
    qreal baseline(const QTextBlock &block, int position) const
    {
        const QPointF origin = view.blockOrigin(block);
        const QTextLine line = block.layout()->lineForTextPosition(position);
        if (!line.isValid())
            return origin.y();
        return origin.y() + line.y() + line.ascent();
    }

    qreal x(const QTextBlock &block, int position) const
    {
        const QPointF origin = view.blockOrigin(block);
        const QTextLine line = block.layout()->lineForTextPosition(position);
        const qreal inLine = line.isValid() ? line.cursorToX(position) : 0;
        return origin.x() + inLine;
    }
};

void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

// The pointer serves as the table's identity: blocks belong together when they share it. It is
// borrowed from the block's style, and null for a block without a style or table.
const TableLayout *tableOf(const QTextBlock &block)
{
    const LineStyle *style = LiveStyling::lineStyle(block);
    return style ? style->table.get() : nullptr;
}

// Two tables that touch stay apart because their pointers differ; a block outside a table comes
// back unchanged.
QTextBlock tableStart(QTextBlock block)
{
    const TableLayout *table = tableOf(block);
    while (table && block.previous().isValid() && tableOf(block.previous()) == table)
        block = block.previous();
    return block;
}

// The block must belong to a table, since the layout is used without a null check.
void drawTable(QPainter &painter, const Geometry &g, QTextBlock block, Appearance appearance)
{
    const TableLayout *table = tableOf(block);
    // The whole table, also where only part of it is being repainted.
    block = tableStart(block);
    QList<QRectF> rows;
    for (; block.isValid(); block = block.next()) {
        const LineStyle *line = LiveStyling::lineStyle(block);
        if (!line || line->table.get() != table)
            break;
        // The separator line gets no row of its own. The frame reaches from the first kept row to
        // the last, so a separator between them still lies inside it.
        if (!line->tableSeparator)
            rows.append(g.fragment(block));
    }
    if (rows.isEmpty())
        return;
    const QRectF frame(rows.first().left(), rows.first().top(), table->width(),
                       rows.last().bottom() - rows.first().top());
    QPainterPath outline;
    outline.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(outline, Theme::color(EditorColors::tableFill, appearance));
    // The clip gives the header fill and the lines the frame's rounded corners. It is undone
    // before the outline is drawn, as it would cut off the outer half of that stroke.
    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(QRectF(frame.left(), rows.first().top(), frame.width(), rows.first().height()),
                     Theme::color(EditorColors::tableHeader, appearance));
    const QColor lines = Theme::color(EditorColors::tableLines, appearance);
    // No line under the last row, where the frame closes the table: three rows get two lines.
    for (int i = 0; i + 1 < rows.size(); ++i)
        painter.fillRect(QRectF(frame.left(), rows[i].bottom(), frame.width(), 1), lines);
    // Skips the first and last edges: edges at 0, 80 and 200 give one line, at 80.
    const QList<qreal> &edges = table->edges();
    for (int i = 1; i + 1 < edges.size(); ++i)
        painter.fillRect(QRectF(frame.left() + edges[i], frame.top(), 1, frame.height()), lines);
    painter.restore();
    painter.setPen(QPen(Theme::color(EditorColors::tableFrame, appearance), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

// The marks are sized and centred by the body font, whatever font the block's own text has, and
// start at the decoration's position in the text.
void drawDecoration(QPainter &painter, const Geometry &g, const QTextBlock &block, const Decoration &decoration,
                    const QFontMetricsF &body, Appearance appearance)
{
    const qreal left = g.x(block, decoration.start);
    const qreal baseline = g.baseline(block, decoration.start);
    switch (decoration.kind) {
    case Decoration::Kind::bullet: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(EditorColors::bullet, appearance));
        // Centred half an x-height above the baseline: with the baseline at 100 and an x-height of
        // 8, the dot's centre is at 96 and it spans 93.25 to 98.75.
        painter.drawEllipse(QRectF(left + 1, baseline - body.xHeight() / 2 - 2.75, 5.5, 5.5));
        break;
    }
    case Decoration::Kind::task:
    case Decoration::Kind::taskDone: {
        // Centred on half the capital height: with the baseline at 100 and capitals 10 high, the
        // box spans 87.5 to 102.5.
        const QRectF box(left, baseline - body.capHeight() / 2 - 7.5, 15, 15);
        if (decoration.kind == Decoration::Kind::task) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Theme::color(EditorColors::taskBox, appearance), 1.5));
            painter.drawRoundedRect(box, 4, 4);
            break;
        }
        fillRounded(painter, box, 4, Theme::color(Theme::primaryNS, appearance));
        QPainterPath check;
        // Within the 15 by 15 box the tick runs from (3.5, 7.5) down to (6.5, 11.5) and up to
        // (11.5, 4).
        check.moveTo(box.left() + 3.5, box.center().y());
        check.lineTo(box.left() + 6.5, box.bottom() - 3.5);
        check.lineTo(box.right() - 3.5, box.top() + 4);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(
            QPen(Theme::color(Theme::onPrimaryNS, appearance), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(check);
        break;
    }
    case Decoration::Kind::rule:
        // Starts at 0 and spans the text width, ignoring where the decoration's text begins.
        painter.fillRect(QRectF(0, baseline - body.xHeight() / 2, g.view.document()->textWidth(), 1),
                         Theme::color(EditorColors::rule, appearance));
        break;
    }
}

// An image from a host not allowed yet: a framed box offering to show it.
void drawPlaceholder(QPainter &painter, const QRectF &box, const QString &host, Appearance appearance)
{
    QPainterPath frame;
    frame.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(frame, Theme::color(EditorColors::codeBlockFill, appearance));
    painter.setPen(QPen(Theme::color(EditorColors::codeBlockStroke, appearance), 1));
    painter.drawPath(frame);
    painter.setPen(Theme::color(EditorColors::link, appearance));
    // Must precede the cut below, which measures with the painter's current font.
    painter.setFont(Theme::font(13, QFont::Medium));
    const QRectF inside = box.adjusted(12, 0, -12, 0);
    // Cutting in the middle keeps both the start of the offer and the end of the host readable.
    const QString text = painter.fontMetrics().elidedText(showImagesText(host), Qt::ElideMiddle, int(inside.width()));
    painter.drawText(inside, Qt::AlignCenter, text);
}

} // namespace

// Block numbers, both ends included: for a table in blocks 4 to 7, each of the four gives {4, 7}.
std::pair<int, int> span(const QTextBlock &block)
{
    const TableLayout *table = tableOf(block);
    if (!table)
        return {block.blockNumber(), block.blockNumber()};
    QTextBlock last = block;
    while (last.next().isValid() && tableOf(last.next()) == table)
        last = last.next();
    return {tableStart(block).blockNumber(), last.blockNumber()};
}

// Shared by the image and its placeholder, so both take the same place: 6 below the top of the
// block's fragment, at the image's own size.
QRectF imageRect(const MarkdownTextEdit &view, const QTextBlock &block)
{
    const LineStyle *style = LiveStyling::lineStyle(block);
    if (!style || !style->image)
        return {};
    const QRectF frame = Geometry{view}.fragment(block);
    return QRectF(0, frame.top() + 6, style->image->image.size().width(), style->image->image.size().height());
}

QString showImagesText(const QString &host)
{
    return u"Mostrar imágenes de "_s + host;
}

void paint(QPainter &painter, const MarkdownTextEdit &view, const QTextBlock &first, const QTextBlock &last)
{
    const QTextDocument *document = view.document();
    // An empty text has nothing to mark, and the walks below need both ends to be valid.
    if (view.text().isEmpty() || !first.isValid() || !last.isValid())
        return;
    const Appearance appearance = const_cast<MarkdownTextEdit &>(view).styling().appearance();
    const Geometry g{view};
    const QFontMetricsF body(const_cast<MarkdownTextEdit &>(view).styling().metrics().bodyFont());
    painter.setRenderHint(QPainter::Antialiasing);

    // Runs of code and quote blocks: one background or bar per run, drawn
    // whole also where only part of it is repainted, or the box would show
    // its ends at the edges of the repainted part.
    const auto kindOf = [](const QTextBlock &block) {
        const LineStyle *style = LiveStyling::lineStyle(block);
        return style ? style->block : BlockKind::none;
    };
    QTextBlock block = first;
    while (block.isValid() && block.blockNumber() <= last.blockNumber()) {
        const BlockKind kind = kindOf(block);
        if (kind == BlockKind::none) {
            block = block.next();
            continue;
        }
        QTextBlock start = block;
        // Goes back past `first` to find where the run really starts; neighbouring blocks of the
        // same kind merge into one box or bar.
        while (start.previous().isValid() && kindOf(start.previous()) == kind)
            start = start.previous();
        QTextBlock end = block;
        while (end.next().isValid() && kindOf(end.next()) == kind)
            end = end.next();
        // Continues after the whole run, so it is drawn once. Repainting blocks 5 and 6 of a code
        // run from 3 to 9 draws 3 to 9, goes on at 10 and stops there.
        block = end.next();
        // Fragments follow one another: the run reaches from the first one's
        // top to the last one's bottom.
        const QRectF run = g.fragment(start).united(g.fragment(end));
        if (kind == BlockKind::code) {
            const QRectF box(0, run.top() - 2, document->textWidth(), run.height() + 4);
            QPainterPath path;
            path.addRoundedRect(box, 8, 8);
            painter.fillPath(path, Theme::color(EditorColors::codeBlockFill, appearance));
            painter.setPen(QPen(Theme::color(EditorColors::codeBlockStroke, appearance), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        } else {
            // The bar begins 2 below the run's top and ends 6 above its bottom: a run 40 high gets
            // a bar of 32.
            fillRounded(painter, QRectF(2, run.top() + 2, 3, run.height() - 8), 1.5,
                        Theme::color(EditorColors::quoteBar, appearance));
        }
    }

    // Tables already drawn in this call. Drawing one again at its next row would fill over the
    // decorations painted on the rows before.
    QSet<const TableLayout *> tables;
    for (block = first; block.isValid() && block.blockNumber() <= last.blockNumber(); block = block.next()) {
        const LineStyle *style = LiveStyling::lineStyle(block);
        if (!style)
            continue;
        if (style->table && !tables.contains(style->table.get())) {
            tables.insert(style->table.get());
            drawTable(painter, g, block, appearance);
        }
        // Follows the table, whose fill would otherwise cover these marks.
        for (const Decoration &decoration : style->decorations)
            drawDecoration(painter, g, block, decoration, body, appearance);
        if (style->image && !style->image->blockedHost.isEmpty()) {
            drawPlaceholder(painter, imageRect(view, block), style->image->blockedHost, appearance);
        } else if (style->image) {
            const QRectF target = imageRect(view, block);
            // Confines the rounded clip to this image; without the restore, the blocks after it
            // would be cut to its shape.
            painter.save();
            QPainterPath clip;
            clip.addRoundedRect(target, 6, 6);
            painter.setClipPath(clip);
            painter.drawImage(target, style->image->image.image());
            painter.restore();
        }
    }
}

} // namespace tavorn::DecorationPainter
