#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QStringView>

class QIcon;
class QPainter;
class QPixmap;

namespace tavorn {

// The named symbol images of the views ("lightbulb", "square.text.square"…),
// drawn from the SVG icons shipped in src/resources/symbols and tinted with
// the colour they are drawn in. An unknown name draws a plain ring.
namespace Symbols {

bool contains(QStringView name);
// Every name with an entry, sorted.
QStringList names();
QString resourcePath(QStringView name);

// Draws the symbol fitted into `rect`, centred, in `color`.
void paint(QPainter &painter, const QRectF &rect, QStringView name, const QColor &color);
// A square image of `size` logical pixels.
QPixmap pixmap(QStringView name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
// For menus and actions: the pixmap at ratios 1 and 2.
QIcon icon(QStringView name, int size, const QColor &color);

} // namespace Symbols

} // namespace tavorn
