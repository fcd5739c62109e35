/*
 * Turns an arc by stepping an angle on a timer and repainting. The timer runs between the show and
 * hide events, so a hidden spinner causes no wake-ups.
 */
#include "ui/style/Spinner.h"

#include <QPainter>

namespace tavorn {

Spinner::Spinner(int side, QWidget *parent) : QWidget(parent), m_side(side)
{
    setFixedSize(side, side);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // 60 steps of 6° at 16 ms make a turn in about 960 ms.
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void Spinner::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double stroke = std::max(1.5, m_side / 9.0);
    // The pen is centred on its path, so the inset keeps the stroke inside the widget: for side 16
    // it is about 1.78, leaving a ring 12.4 wide.
    const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    QColor faint = palette().color(QPalette::WindowText);
    faint.setAlphaF(0.2f);
    painter.setPen(QPen(faint, stroke));
    painter.drawEllipse(ring);
    painter.setPen(QPen(palette().color(QPalette::WindowText), stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the negated start turns the
    // arc clockwise.
    painter.drawArc(ring, -m_angle * 16, 100 * 16);
}

} // namespace tavorn
