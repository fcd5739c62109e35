#pragma once

#include <QTextBlockFormat>
#include <QTextLayout>

namespace tavorn {

// How the editor lays out the lines of one block: the block format's side
// margins, first-line indent and line height at a width.
namespace BlockLines {

// Lays out the lines of `layout` and places them; returns the block's
// height, its top and bottom margins included.
qreal layOut(QTextLayout &layout, const QTextBlockFormat &format, qreal width);

} // namespace BlockLines

} // namespace tavorn
