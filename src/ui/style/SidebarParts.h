#pragma once

#include "model/ColorPair.h"
#include "model/Service.h"

#include <QLabel>
#include <QString>
#include <QWidget>

class QHBoxLayout;

namespace tavorn {

class StyledButton;

// Small pieces the two faces of the sidebar and its blocks share.
namespace SidebarParts {

// A label that cuts its text with "…" to fit, at s(size) in a theme colour
// kept in step with the theme.
QLabel *elidedLabel(const QString &text, double size, ColorPair colour, QWidget *parent);
// Gives a label its own text colour, also inside a button: a child of a
// button takes the button's background role and then draws with ButtonText.
void setTextColour(QWidget *label, ColorPair colour);
// A 1-pt line in Theme::border.
QWidget *hairline(QWidget *parent);

// Clicks and tool tips go to the row around the widget.
template <typename W> W *passive(W *widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}
// A row of a sidebar block, 28 high; its content goes into `content`.
StyledButton *rowButton(bool selected, QWidget *parent, QHBoxLayout **content);
// A row for a service: its 16-pt icon and `name`, cut to fit; what follows
// the name goes into `content`.
StyledButton *serviceRow(Service service, const QString &name, bool selected, QWidget *parent, QHBoxLayout **content);
// A block's header, 24 high: its title, then a stretch; `row` takes what
// follows (the block's plus button).
QWidget *blockHeader(const QString &title, QWidget *parent, QHBoxLayout **row);
// The row a block shows while nothing is linked: a plus and `text`.
StyledButton *connectRow(bool selected, const QString &text, const QString &help, QWidget *parent);
// A cell of the icon rail: a hover button of `face`'s size showing it.
StyledButton *railButton(QWidget *face, QWidget *parent);
// The rail's "+" cell of a block, 36 × 28.
StyledButton *railPlus(QWidget *parent);

} // namespace SidebarParts

} // namespace tavorn
