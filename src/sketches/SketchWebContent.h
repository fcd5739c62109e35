#pragma once

#include "sketches/SketchComment.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace tavorn {

// What a sketch view shows: the sketch's HTML, as the canvas of the sketches
// tab (interactive: pins, highlight, the pending point, zoom) or as a passive
// preview at 35 %.
struct SketchWebContent
{
    QString html;
    bool interactive = true;
    QList<SketchComment> pins;
    // The `id` of the pin drawn with a white ring.
    std::optional<int> highlighted;
    // Where a comment being written goes, in document pixels: a faint pin.
    std::optional<QPointF> pending;
};

} // namespace tavorn
