#pragma once

#include <QPointF>
#include <QString>

namespace tavorn::SketchPoint {

// The web engine reports the scroll position in zoomed pixels; the sketch's
// pins and clicks are in pixels of the unzoomed document.

// The document point under `location` (a point of the view) at this zoom and
// scroll position.
QPointF ofClick(QPointF location, double zoomFactor, QPointF scrollPosition);

// The scroll position in document pixels.
QPointF scrollOffset(QPointF scrollPosition, double zoomFactor);

// The script that scrolls the document back to `offset` after a reload.
QString scrollScript(QPointF offset);

} // namespace tavorn::SketchPoint
