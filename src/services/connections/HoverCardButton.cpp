/*
 * Tracks hover and turns the button's state into one opacity, leaving the drawing to subclasses,
 * which have to apply opacity() in their paintEvent.
 */
#include "services/connections/HoverCardButton.h"

#include "ui/style/PointingHand.h"

namespace tavorn {

HoverCardButton::HoverCardButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    pointingHand(this, true);
}

double HoverCardButton::opacity() const
{
    // The order decides: disabled beats pressed, and pressed at 0.6 beats hovered at 0.78.
    if (!isEnabled())
        return 0.45;
    if (isDown())
        return 0.6;
    return m_hovering ? 0.78 : 1.0;
}

void HoverCardButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HoverCardButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace tavorn
