#pragma once

#include <QPainter>

namespace tavorn {

class MarkdownTextEdit;

// Paints, behind the glyphs, what the styling marks: code-block backgrounds,
// quote bars, table frames with their header and lines, bullets, task boxes,
// rules and inline images. Only the blocks in the repainted rectangle are
// visited; a visible table is drawn whole.
namespace DecorationPainter {

void paint(QPainter &painter, const MarkdownTextEdit &view, QRect rect);

} // namespace DecorationPainter

} // namespace tavorn
