#include "tasks/PhaseDropTarget.h"

#include "tasks/PhaseDrop.h"
#include "ui/style/Theme.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

namespace tavorn {

PhaseDropTarget::PhaseDropTarget(AppState &state, PageStatus status, QWidget *parent)
    : QWidget(parent), m_state(state), m_status(status)
{
    setAcceptDrops(true);
}

void PhaseDropTarget::paintBox(QPainter &painter, const QRectF &box, bool targeted)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = Theme::color(targeted ? Theme::primary : Theme::border);
    if (targeted)
        outline.setAlphaF(0.6);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Theme::color(targeted ? Theme::hover : Theme::window));
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void PhaseDropTarget::setTargeted(bool targeted)
{
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    targetedChanged();
}

void PhaseDropTarget::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasText())
        return event->ignore();
    event->acceptProposedAction();
    setTargeted(true);
}

void PhaseDropTarget::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void PhaseDropTarget::dragLeaveEvent(QDragLeaveEvent *)
{
    setTargeted(false);
}

void PhaseDropTarget::dropEvent(QDropEvent *event)
{
    setTargeted(false);
    // Nothing of this column is touched after the drop, which may rebuild the
    // board around it. Text is the one type a board card offers; files and images are refused.
    const bool accepted = event->mimeData()->hasText() && dropOnPhase(m_state, m_status, {event->mimeData()->text()});
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace tavorn
