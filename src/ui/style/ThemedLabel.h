#pragma once

#include "model/ColorPair.h"

#include <QFont>
#include <QLabel>

namespace tavorn {

// A label whose font size (through Theme::s) and colour follow the theme.
// A size of 0 keeps the size and face the label inherits, in `weight`.
QLabel *themedLabel(const QString &text, double size, QFont::Weight weight, ColorPair color, QWidget *parent = nullptr);

// A themed label that wraps its words.
QLabel *wrappedLabel(const QString &text, double size, QFont::Weight weight, ColorPair color,
                     QWidget *parent = nullptr);

// The title of a screen's header: 24-pt semibold in the strong text colour,
// set a little tighter.
QLabel *screenTitle(const QString &text, QWidget *parent = nullptr);

// Sets the label's text colour to `color` resolved for the current
// appearance; callers that change it redo it in their followTheme restyle.
void setLabelColor(QLabel *label, ColorPair color);

// Sets the widget's text colours (window, button and field text) to `color`
// resolved for the current appearance: a text button's label and the
// labels inside it.
void setTextColor(QWidget *widget, ColorPair color);

} // namespace tavorn
