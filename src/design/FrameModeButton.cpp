/*
 * Paints a two-state toolbar button by hand. One flag picks the wording, the fill and the ink, and
 * setting it refreshes text, accessible name, tooltip and size together; hover and press only
 * change the opacity at paint time. A click does not flip the flag here, so the owner has to call
 * the setter.
 */
#include "design/FrameModeButton.h"

#include "ui/style/LinkButtonStyle.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/PointingHand.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int padding = 10;
constexpr int buttonHeight = 26;
constexpr int gap = 5;

QFont labelFont()
{
    return Theme::font(12, QFont::Medium);
}

} // namespace

FrameModeButton::FrameModeButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(u"commentMode"_s);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    pointingHand(this, true);
    // Needed although the flag starts as false: this call fills in the text that sizeHint
    // measures.
    setCommenting(false);
    setToolTip(plainToolTip(help(false)));
}

QString FrameModeButton::label(bool commenting)
{
    return commenting ? u"Haz clic en el marco"_s : u"Comentar aquí"_s;
}

QString FrameModeButton::help(bool commenting)
{
    return commenting ? u"Haz clic donde quieras dejar el comentario (Esc para salir)"_s
                      : u"Elegir un punto del marco para comentar: el comentario sale ahí en Figma"_s;
}

void FrameModeButton::setCommenting(bool on)
{
    m_commenting = on;
    setText(label(on));
    setAccessibleName(label(on));
    setToolTip(plainToolTip(help(on)));
    // The two labels differ in width, so the layout has to ask for sizeHint again; a repaint alone
    // would draw the new text in the old width.
    updateGeometry();
    update();
}

QSize FrameModeButton::sizeHint() const
{
    // Font, symbol size and paddings must match those in paintEvent, or the text is cut off or
    // leaves a hole at the right.
    const QFontMetrics metrics(labelFont());
    const int symbol = Theme::s(12);
    return {padding + symbol + gap + metrics.horizontalAdvance(text()) + padding, buttonHeight};
}

void FrameModeButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void FrameModeButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

void FrameModeButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // sizeHint measures anew on each call, so telling the layout to ask again is enough to pick up
    // another text width.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        updateGeometry();
}

void FrameModeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(LinkButtonStyle().look({isEnabled(), m_hovering, isDown()}).opacity);
    // Half a unit in on each side keeps the whole 1-wide outline inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 6, 6);
    painter.fillPath(shape, Theme::color(m_commenting ? Theme::primary : Theme::raised));
    if (!m_commenting) {
        painter.setPen(QPen(Theme::color(Theme::borderStrong), 1));
        painter.drawPath(shape);
    }
    const QColor ink = Theme::color(m_commenting ? Theme::onPrimary : Theme::text);
    const int symbol = Theme::s(12);
    // Dividing by 2.0 keeps the half: a symbol of 13 starts at 6.5.
    Symbols::paint(painter, QRectF(padding, (buttonHeight - symbol) / 2.0, symbol, symbol), u"mappin.and.ellipse", ink);
    painter.setFont(labelFont());
    painter.setPen(ink);
    painter.drawText(QRectF(padding + symbol + gap, 0, width() - padding - symbol - gap, buttonHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace tavorn
