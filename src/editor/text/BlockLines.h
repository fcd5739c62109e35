#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextLayout>
#include <QTextOption>

#include <atomic>

namespace tavorn {

// How the editor lays out the lines of one block: the block format's side
// margins, first-line indent and line height at a width. The shown
// document's layout and the measuring of block heights off the main thread
// both go through it, so the two always agree.
namespace BlockLines {

// Lays out the lines of `layout` and places them; returns the block's
// height, its top and bottom margins included.
qreal layOut(QTextLayout &layout, const QTextBlockFormat &format, qreal width);

// A block as its layout will see it: its text, the character formats it
// will get and its block format.
struct Block
{
    QString text;
    QList<QTextLayout::FormatRange> formats;
    QTextBlockFormat format;
};

// The heights layOut() gives `blocks`, each laid out in a text layout of its
// own: safe on any thread. Stops early (fewer heights) once `cancelled` is
// set.
QList<qreal> measure(const QList<Block> &blocks, const QFont &font, const QTextOption &option, qreal width,
                     const std::atomic_bool &cancelled);

} // namespace BlockLines

} // namespace tavorn
