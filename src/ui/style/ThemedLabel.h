#pragma once

#include "model/ColorPair.h"
#include "model/Tint.h"
#include "ui/style/Theme.h"

#include <QFont>
#include <QLabel>

namespace tavorn {

// How a plain-text label looks: its size (through Theme::s; 0 keeps the size
// and face it inherits, in its weight), weight and colour, whether its words
// wrap, how it is aligned, whether clicks pass through it to what lies below
// and whether it keeps its colour inside a button. The roles many screens
// share are named; any other look is built in place:
//
//     makeLabel(u"Sin fecha"_s, LabelLook::caption(), row);
//     makeLabel(message, LabelLook(13, Theme::textMuted).wrapped(), this);
//     makeLabel(name, {12, Theme::text, QFont::DemiBold}, box);
struct LabelLook
{
    double size = 0;
    QFont::Weight weight = QFont::Normal;
    Tint color = Tint::pair(Theme::text);
    bool wraps = false;
    Qt::Alignment alignment;
    bool passesMouse = false;
    bool colorsButtonText = false;

    LabelLook() = default;
    LabelLook(double size, ColorPair color, QFont::Weight weight = QFont::Normal)
        : LabelLook(size, Tint::pair(color), weight)
    { }
    LabelLook(double size, Tint color, QFont::Weight weight = QFont::Normal) : size(size), weight(weight), color(color)
    { }

    // A heading over a block: 13 pt, semibold, in the strong text colour.
    static LabelLook title() { return {13, Theme::textStrong, QFont::DemiBold}; }
    // Text that stands beside the main text: 12 pt in the secondary colour.
    static LabelLook secondary() { return {12, Theme::textMuted}; }
    // Small print (hints, counts, dates): 11 pt in the faint colour.
    static LabelLook caption() { return {11, Theme::textFaint}; }

    LabelLook wrapped() const
    {
        LabelLook look = *this;
        look.wraps = true;
        return look;
    }
    LabelLook aligned(Qt::Alignment value) const
    {
        LabelLook look = *this;
        look.alignment = value;
        return look;
    }
    LabelLook passingMouse() const
    {
        LabelLook look = *this;
        look.passesMouse = true;
        return look;
    }
    // Inside a button a label draws in the button's text colour; this gives
    // that role (and the field text role) the label's colour as well.
    LabelLook inButton() const
    {
        LabelLook look = *this;
        look.colorsButtonText = true;
        return look;
    }
};

// A plain-text label of `look`, restyled whenever the theme changes.
QLabel *makeLabel(const QString &text, const LabelLook &look, QWidget *parent = nullptr);
// Gives a label made elsewhere (of a class of its own) what makeLabel gives
// its labels; returns it.
QLabel *styleLabel(QLabel *label, const LabelLook &look);

// A label whose font size (through Theme::s) and colour follow the theme.
// A size of 0 keeps the size and face the label inherits, in `weight`.
inline QLabel *themedLabel(const QString &text, double size, QFont::Weight weight, ColorPair color,
                           QWidget *parent = nullptr)
{
    return makeLabel(text, {size, color, weight}, parent);
}

// A themed label that wraps its words.
inline QLabel *wrappedLabel(const QString &text, double size, QFont::Weight weight, ColorPair color,
                            QWidget *parent = nullptr)
{
    return makeLabel(text, LabelLook(size, color, weight).wrapped(), parent);
}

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
