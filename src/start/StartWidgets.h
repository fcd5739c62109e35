#pragma once

#include "model/ColorPair.h"

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace tavorn {

class StyledButton;
class WrappedText;

// Small pieces the start views share: link buttons in one colour and size,
// labels that wrap and spaced paragraphs.
namespace StartWidgets {

// A bare text button in `colour` at `size` points (0 keeps the body size),
// with its tool tip; its accessible name is its text.
StyledButton *linkButton(const QString &text, const QString &help, ColorPair colour, double size,
                         QWidget *parent = nullptr);
// Plain text that wraps with 3 pixels between its lines, in a font of `size`
// points that follows the text size.
WrappedText *paragraph(const QString &text, double size, ColorPair colour, QWidget *parent = nullptr);
// Lets mouse presses through a label inside a button.
QLabel *passive(QLabel *label);

} // namespace StartWidgets

} // namespace tavorn
