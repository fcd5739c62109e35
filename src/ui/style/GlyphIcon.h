#pragma once

#include <QRectF>

#include <functional>

class QIcon;
class QPainter;

namespace tavorn {

// Draws a glyph into a size × size square canvas at the painter's origin.
using GlyphPaint = std::function<void(QPainter &painter, const QRectF &canvas)>;

// For menus and actions: the glyph rendered at ratios 1 and 2 on a
// transparent square of `size` logical pixels.
QIcon glyphIcon(double size, const GlyphPaint &paint);

} // namespace tavorn
