/*
 * Paints an insight's card and turns a left press followed by enough movement into a drag that
 * carries the insight's id. It keeps its own copy of the insight, so the caller's may go away.
 */
#include "tasks/InboxEntry.h"

#include "tasks/BoardDrag.h"
#include "tasks/BoardPayload.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/Theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace tavorn {

InboxEntry::InboxEntry(const PMInsight &insight, QWidget *parent) : QWidget(parent), m_insight(insight)
{
    setObjectName(u"inboxEntry"_s);
    setToolTip(plainToolTip(insight.reason));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void InboxEntry::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::color(Theme::border), 1));
    painter.setBrush(Theme::color(Theme::raised));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void InboxEntry::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void InboxEntry::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the sum of both axes: with a start distance of 10, moving 6 across and 4
    // down begins the drag. The held button is checked too, since a release does not clear the
    // point.
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return QWidget::mouseMoveEvent(event);
    // Forgotten before the drag starts, so one press starts one drag at most.
    m_pressedAt.reset();
    startBoardDrag(this, BoardPayload::insight(m_insight.id));
}

} // namespace tavorn
