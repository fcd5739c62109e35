/*
 * Turns the pointer's hover, press, move and release over the strip into a fading accent line and
 * into drag signals. Press, move and release share m_pressed, m_pressX and m_dragging. Each change
 * of hover or drag is followed by refreshLine(), which picks the fade's target; the running fade
 * writes m_opacity and asks for a repaint.
 */
#include "ui/window/SidebarHandle.h"

#include "ui/style/Theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

SidebarHandle::SidebarHandle(QWidget *parent) : QWidget(parent)
{
    setFixedWidth(stripWidth);
    setMouseTracking(true);
    // The resize cursor over the strip; during a drag the mouse grab keeps
    // it, and when the drag ends elsewhere the cursor beneath comes back.
    setCursor(Qt::SplitHCursor);
    setToolTip(u"Arrastra para cambiar la anchura, dejar solo los iconos u ocultarla; doble clic para "
               "alternar"_s);
    m_fade.setDuration(120);
    m_fade.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toDouble();
        update();
    });
}

void SidebarHandle::setSidebarHidden(bool hidden)
{
    if (m_sidebarHidden == hidden)
        return;
    m_sidebarHidden = hidden;
    update();
}

void SidebarHandle::refreshLine()
{
    const double target = (m_hovering || m_dragging) ? 1.0 : 0.0;
    // A fade already heading for this target is left alone; restarting it on every move of a drag
    // would keep setting its 120 ms back to the start.
    if (m_fade.state() == QAbstractAnimation::Running && m_fade.endValue().toDouble() == target)
        return;
    m_fade.stop();
    if (m_opacity == target)
        return;
    // Starting from the current opacity lets a fade reverse without a jump: leaving at 0.4 fades
    // from 0.4 to 0.
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(target);
    m_fade.start();
}

void SidebarHandle::paintEvent(QPaintEvent *)
{
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    const int inset = m_sidebarHidden ? 8 : 18;
    // Two points wide around the middle, x 4 and 5 of the 10. With inset 18 a height of 100 gives
    // a line of 64; a strip shorter than both insets gives 0, not a negative height.
    painter.fillRect(QRect(width() / 2 - 1, inset, 2, std::max(0, height() - 2 * inset)), Theme::color(Theme::accent));
}

void SidebarHandle::enterEvent(QEnterEvent *)
{
    m_hovering = true;
    refreshLine();
}

void SidebarHandle::leaveEvent(QEvent *)
{
    m_hovering = false;
    refreshLine();
}

void SidebarHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    // Global, so the translation stays right even when the strip moves along with the seam during
    // the drag.
    m_pressX = event->globalPosition().x();
}

void SidebarHandle::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking also delivers moves with no button down; these must not start a drag.
    if (!m_pressed)
        return;
    const double translation = event->globalPosition().x() - m_pressX;
    // A drag begins once the pointer has moved one point.
    if (!m_dragging && std::abs(translation) < 1)
        return;
    // Stays set until the release, so moving back to within a point of the press still reports its
    // translation.
    m_dragging = true;
    refreshLine();
    Q_EMIT dragChanged(translation);
}

void SidebarHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    // The release may land outside the strip, so hover is worked out again from its position.
    m_hovering = rect().contains(event->position().toPoint());
    if (m_dragging) {
        m_dragging = false;
        Q_EMIT dragEnded();
    }
    // Runs once both flags are settled, so the line fades out only if the pointer has left the
    // strip.
    refreshLine();
}

void SidebarHandle::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    // The second press of a double click arrives here instead of in mousePressEvent(). With
    // m_pressed cleared, moving before the second release starts no drag.
    m_pressed = false;
    Q_EMIT doubleClicked();
}

} // namespace tavorn
