/*
 * Shows one symbol as a widget of fixed size policy, whose side is the point size scaled by
 * Theme::s(). The tint is looked up on each paint, so a repaint is enough to pick up a changed
 * theme colour.
 */
#include "ui/style/SymbolView.h"

#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QPainter>

namespace tavorn {

SymbolView::SymbolView(const QString &name, double size, Tint tint, QWidget *parent)
    : QWidget(parent), m_name(name), m_size(size), m_tint(tint)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this, [] {});
}

SymbolView::SymbolView(const QString &name, double size, ColorPair color, QWidget *parent)
    : SymbolView(name, size, Tint::pair(color), parent)
{ }

void SymbolView::setName(const QString &name)
{
    m_name = name;
    update();
}

void SymbolView::setTint(Tint tint)
{
    m_tint = tint;
    // A valid fixed colour wins over the tint in paintEvent(), so it has to be cleared for the new
    // tint to show.
    m_fixed = QColor();
    update();
}

void SymbolView::setFixedColor(const QColor &color)
{
    m_fixed = color;
    update();
}

QSize SymbolView::sizeHint() const
{
    const int side = Theme::s(m_size);
    return QSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Uses the largest centred square, so a stretched widget does not distort the symbol.
    const int side = std::min(width(), height());
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    Symbols::paint(painter, box, m_name, m_fixed.isValid() ? m_fixed : Theme::color(m_tint));
}

} // namespace tavorn
