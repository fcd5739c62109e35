#pragma once

#include <QPainter>
#include <QTextBlock>

namespace tavorn {

class MarkdownTextEdit;

// Paints, behind the glyphs, what the styling marks: code-block backgrounds,
// quote bars, table frames with their header and lines, bullets, task boxes,
// rules and inline images. The document layout calls it while drawing, for the
// blocks being drawn, in document coordinates; a visible table is drawn whole.
namespace DecorationPainter {

// The blocks drawn together with this one: its whole table, or itself.
std::pair<int, int> span(const QTextBlock &block);

void paint(QPainter &painter, const MarkdownTextEdit &view, const QTextBlock &first, const QTextBlock &last);

// Where the block's image, or the placeholder in its place, is drawn, in
// document coordinates; empty for a block without one.
QRectF imageRect(const MarkdownTextEdit &view, const QTextBlock &block);

// The placeholder's offer for images of `host`.
QString showImagesText(const QString &host);

} // namespace DecorationPainter

} // namespace tavorn
