#pragma once

#include "sketches/SketchComment.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavorn::SketchPage {

// The heading of the pin section, as the writer looks for it.
extern const QString commentsHeading;
// What a sketch page holds until the AI has drawn it.
extern const QString placeholder;

// The page's first fenced HTML block ("```html" up to the next "\n```"),
// trimmed; nothing when there is none or it is empty.
std::optional<QString> html(const QString &content);

// The text of the "Notas de Tavorn" section; empty when absent.
QString notes(const QString &content);

// The pins of the "Comentarios" sections, numbered in page order; lines that
// are not pins are skipped and take no number.
QList<SketchComment> comments(const QString &content);

// The content with its "## Comentarios" section (up to the next level-2
// heading) holding exactly these pins, or with one appended at the end.
// Pins without a written form are left out.
QString withComments(const QString &content, const QList<SketchComment> &comments);

} // namespace tavorn::SketchPage
