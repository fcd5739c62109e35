#pragma once

#include "sketches/SketchWebContent.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn::SketchDocument {

// The document a sketch view loads: the preview's zoom rule before the
// HTML, or `page(content)` followed directly by the pin layer.
QString of(const SketchWebContent &content);

// The document without its pins: the preview's whole document, or the
// canvas's HTML followed by the pins' anchor, an element that is never
// drawn. Equal contents give equal pages, so the view loads a document only
// when this text changes; the pins change in place after the anchor.
QString page(const SketchWebContent &content);

// The layer the document shows after its anchor: nothing for a preview.
QString pinLayer(const SketchWebContent &content);

// The pins' badges in their order, then the pending point's faint badge:
// absolutely placed divs in document pixels, drawn above the page, each
// marked as a pin. A pin or point whose coordinates have no whole-number
// form is left out.
QString pinLayer(const QList<SketchComment> &pins, std::optional<int> highlighted, std::optional<QPointF> pending);

// The script, run beside the document at `address`, that puts `layer` in
// place of the pins after the anchor, where the document's parser put them.
// It answers false, and changes nothing, when the page shows another
// document or the anchor is not there.
QString pinScript(const QUrl &address, const QString &layer);

// `coordinate` truncated toward zero, minus `by`: nothing when it is not
// finite or the result does not fit a signed 64-bit integer.
std::optional<qint64> offset(double coordinate, int by);

} // namespace tavorn::SketchDocument
