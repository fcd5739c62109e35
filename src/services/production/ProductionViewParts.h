#pragma once

#include "model/ColorPair.h"

#include <QFont>
#include <QString>
#include <QUrl>

class QLabel;
class QWidget;

namespace tavorn {

class AppState;
class ElidedLabel;
class StyledButton;
class WrappedText;

// The small pieces the production screen's cards are made of. Every text
// is plain: commit messages, titles and findings come from outside.
namespace ProductionViewParts {

// A wrapping label.
QLabel *text(const QString &text, double size, ColorPair color, QWidget *parent, QFont::Weight weight = QFont::Normal);
// Wrapped text cut with "…" after `maxLines` lines, whole in its tool tip.
WrappedText *lines(const QString &text, double size, ColorPair color, int maxLines, QWidget *parent);
// One line, cut with "…".
ElidedLabel *line(const QString &text, double size, ColorPair color, QWidget *parent,
                  QFont::Weight weight = QFont::Normal);
// A 7-point dot; `top` points of room above it, to sit on a first line.
QWidget *dot(ColorPair color, QWidget *parent, int top = 0);
// A symbol and a text side by side ("Todo en orden.").
QWidget *symbolLine(const QString &symbol, ColorPair symbolColor, const QString &text, QWidget *parent);
// A text that opens `url`; the button takes the label as its content.
StyledButton *link(AppState &state, QWidget *label, const QUrl &url, const QString &help, QWidget *parent);

} // namespace ProductionViewParts

} // namespace tavorn
