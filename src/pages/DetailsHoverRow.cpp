/*
 * Pointer enter and leave events both go through setHovering, whose flag drives the subclass hook
 * and the next paint.
 */
#include "pages/DetailsHoverRow.h"

#include "ui/style/Theme.h"

#include <QPainter>

namespace tavorn {

DetailsHoverRow::DetailsHoverRow(double radius, QWidget *parent) : QWidget(parent), m_radius(radius)
{ }

void DetailsHoverRow::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    // Stored before the hook runs, so an override that calls isHovering() sees the new state.
    m_hovering = hovering;
    hoveringChanged();
    update();
}

void DetailsHoverRow::enterEvent(QEnterEvent *)
{
    setHovering(true);
}

void DetailsHoverRow::leaveEvent(QEvent *)
{
    setHovering(false);
}

void DetailsHoverRow::paintEvent(QPaintEvent *)
{
    if (!m_hovering || m_radius <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(Theme::hover));
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

void keepRoomWhenHidden(QWidget *widget)
{
    // Edits a copy of the current policy, so the widget's size policies and stretch factors
    // survive.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace tavorn
