#pragma once

#include "ui/style/Theme.h"

#include <QLabel>

namespace tavorn {

// A plain-text label in a theme colour and size that keeps its colour
// inside a styled button: it draws in its own window-text role, not in the
// button's text role, which the button's look sets.
class ResearchLabel : public QLabel
{
    Q_OBJECT
public:
    // A size of 0 keeps the application font.
    ResearchLabel(const QString &text, double size, QFont::Weight weight, ColorPair color, QWidget *parent = nullptr);

    void setColor(ColorPair color);
    ColorPair color() const { return m_color; }

private:
    void applyColor();

    ColorPair m_color;
};

} // namespace tavorn
