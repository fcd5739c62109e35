#pragma once

#include "sketches/Sketch.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn::SketchPrompts {

// What Claude Code is asked to draw: the spec's screens as one HTML document
// written into the new sketch page, from the product's code when there is a
// folder of it, and from the previous version and its comments when there
// is one. Page ids in lower case; the names stand in their quotes as
// PromptQuote cleans them.
QString sketch(const QString &productName, const QUuid &specID, bool hasCodeFolder,
               const std::optional<QUuid> &previousSketchID, const QUuid &sketchID);

// What Claude Code is asked to write when the person chose a version: the
// decision page, naming the other versions (highest first).
QString decision(const QString &productName, const QString &specTitle, const QUuid &specID, const Sketch &chosen,
                 const QList<Sketch> &others, const QUuid &decisionID);

} // namespace tavorn::SketchPrompts
