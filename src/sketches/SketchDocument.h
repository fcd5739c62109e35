#pragma once

#include "sketches/SketchWebContent.h"

#include <QString>

#include <optional>

namespace tavorn::SketchDocument {

// The document a sketch view loads: the preview's zoom rule before the
// HTML, or the HTML followed directly by the pin layer. Equal contents give
// equal documents, so the view reloads only when this text changes.
QString of(const SketchWebContent &content);

// The pins' badges in their order, then the pending point's faint badge:
// absolutely placed divs in document pixels, drawn above the page. A pin or
// point whose coordinates have no whole-number form is left out.
QString pinLayer(const QList<SketchComment> &pins, std::optional<int> highlighted, std::optional<QPointF> pending);

// `coordinate` truncated toward zero, minus `by`: nothing when it is not
// finite or the result does not fit a signed 64-bit integer.
std::optional<qint64> offset(double coordinate, int by);

} // namespace tavorn::SketchDocument
