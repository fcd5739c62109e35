#pragma once

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace tavorn {

// A pin as the sketch view draws it.
struct SketchWebPin
{
    int id = 0;
    double x = 0;
    double y = 0;
    bool byTavorn = false;

    int number() const { return id + 1; }
};

// What a sketch view shows: the sketch's HTML, as the canvas of the sketches
// tab (interactive: pins, highlight, the pending point, zoom) or as a passive
// preview at 35 %.
struct SketchWebContent
{
    QString html;
    bool interactive = true;
    QList<SketchWebPin> pins;
    // The `id` of the pin drawn with a white ring.
    std::optional<int> highlighted;
    // Where a comment being written goes, in document pixels: a faint pin.
    std::optional<QPointF> pending;
};

} // namespace tavorn
