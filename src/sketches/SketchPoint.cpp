/*
 * Converts between points of the zoomed view and pixels of the document; the zoom factor must not
 * be zero.
 */
#include "SketchPoint.h"

using namespace Qt::StringLiterals;

namespace tavorn::SketchPoint {

// A click at (300,100) with zoom 2 and scroll (0,400) gives (150,50) + (0,200) = (150,250).
QPointF ofClick(QPointF location, double zoomFactor, QPointF scrollPosition)
{
    return location / zoomFactor + scrollOffset(scrollPosition, zoomFactor);
}

QPointF scrollOffset(QPointF scrollPosition, double zoomFactor)
{
    return scrollPosition / zoomFactor;
}

// Seventeen significant digits carry a double through text unchanged.
QString scrollScript(QPointF offset)
{
    return u"window.scrollTo("_s + QString::number(offset.x(), 'g', 17) + u", "_s + QString::number(offset.y(), 'g', 17)
        + u")"_s;
}

} // namespace tavorn::SketchPoint
