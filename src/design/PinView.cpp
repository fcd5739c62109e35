/*
 * Paints a comment pin from one drop-shaped path: enlarged translucent copies for the shadow, then
 * the fill, the outline and the number or plus. The widget is larger than the drop by its margin,
 * so placing subtracts that margin and painting starts at it. Number and resolved state are fixed
 * at construction; selection and hover change later and ask for a repaint.
 */
#include "design/PinView.h"

#include "ui/style/LinkButtonStyle.h"
#include "ui/style/PointingHand.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Rounded on three corners, nearly square at the bottom left.
QPainterPath drop(const QRectF &r)
{
    // The path starts halfway down the left edge and runs clockwise, because negative sweeps are
    // clockwise in Qt. For a side of 24 the three large corners have a radius of 12 and the
    // bottom-left one a radius of 2.
    const double round = r.width() / 2, tip = 2;
    QPainterPath path;
    path.moveTo(r.left(), r.top() + round);
    path.arcTo(QRectF(r.left(), r.top(), 2 * round, 2 * round), 180, -90);
    path.arcTo(QRectF(r.right() - 2 * round, r.top(), 2 * round, 2 * round), 90, -90);
    path.arcTo(QRectF(r.right() - 2 * round, r.bottom() - 2 * round, 2 * round, 2 * round), 0, -90);
    path.lineTo(r.left() + tip, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * tip, 2 * tip, 2 * tip), 270, -90);
    path.closeSubpath();
    return path;
}

} // namespace

PinView::PinView(std::optional<int> number, bool resolved, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_number(number), m_resolved(resolved), m_selected(selected)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_Hover);
    pointingHand(this, true);
}

void PinView::setSelected(bool selected)
{
    // Setting the same value again costs no repaint.
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void PinView::placeAt(QPointF origin)
{
    // Rounding comes before the margin is taken off, so the drop sits on whole coordinates: an x
    // of 100.6 puts the widget at 97 and the drop at 101.
    move(int(std::lround(origin.x())) - margin, int(std::lround(origin.y())) - margin);
}

void PinView::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void PinView::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

void PinView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(LinkButtonStyle().look({isEnabled(), m_hovering, isDown()}).opacity);
    const QRectF body(margin, margin, side, side);

    // A soft black shadow one point down, 35 % at its core.
    for (int ring = 3; ring >= 1; --ring) {
        // The copies grow by 2, 1 and 0, so the shade is deepest where all three overlap and fades
        // outwards. The largest reaches 3 below the drop, which still fits the margin of 4.
        const double grow = ring - 1;
        QColor shade(0, 0, 0, int(255 * 0.35 / 3));
        painter.fillPath(drop(body.adjusted(-grow, -grow + 1, grow, grow + 1)), shade);
    }

    const QPainterPath shape = drop(body);
    painter.fillPath(shape, Theme::color(m_resolved ? Theme::textFaint : Theme::accent));
    const double line = m_selected ? 2 : 1;
    painter.setPen(QPen(Qt::white, line));
    painter.setBrush(Qt::NoBrush);
    // Moving the path in by half the line width keeps the outline inside the drop, so a selected
    // pin gets no larger.
    painter.drawPath(drop(body.adjusted(line / 2, line / 2, -line / 2, -line / 2)));

    const QColor ink = Theme::color(Theme::onAccent);
    if (m_number) {
        painter.setFont(Theme::font(11, QFont::Bold));
        painter.setPen(ink);
        painter.drawText(body, Qt::AlignCenter, QString::number(*m_number));
    } else {
        const double size = Theme::s(10);
        Symbols::paint(painter, QRectF(body.center() - QPointF(size / 2, size / 2), QSizeF(size, size)), u"plus"_s,
                       ink);
    }
}

} // namespace tavorn
