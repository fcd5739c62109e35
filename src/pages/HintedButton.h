#pragma once

#include <QString>

class QWidget;

namespace tavorn {

class ButtonStyle;
class StyledButton;

// A prominent quiet button whose label is followed, 6 points apart, by the
// keys of the menu command that does the same, at 60 % opacity ("Nueva spec
// Ctrl+N"). The keys are only shown: the button has no shortcut of its own.
StyledButton *hintedButton(const QString &text, const QString &keys, QWidget *parent);

} // namespace tavorn
