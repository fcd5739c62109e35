/*
 * Places a panel inside its anchor's window and closes it on outside input. present() moves and
 * shows it, showEvent() then puts an event filter on the whole application, and eventFilter()
 * calls close() when a press, Escape or deactivation ends the session. Every such path ends in
 * hideEvent(), which removes the filter and emits closed().
 */
#include "ui/style/Popover.h"

#include "ui/style/Theme.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tavorn {

Popover::Popover(int width, int padding, int spacing, QWidget *parent)
    : QWidget(parent), m_column(new QVBoxLayout(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // An explicit hide keeps the panel from appearing together with its parent when that is first
    // shown.
    hide();
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 70));
    setGraphicsEffect(shadow);
    setFixedWidth(width);
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(spacing);
}

void Popover::present(QWidget *anchor, Edge edge)
{
    QWidget *window = anchor->window();
    // move() works in parent coordinates, so the parent must be the window that the anchor's
    // position is mapped into below.
    if (parentWidget() != window)
        setParent(window);
    adjustSize();
    QPoint at;
    if (edge == Edge::bottom) {
        const QPoint bottom = anchor->mapTo(window, QPoint(anchor->width() / 2, anchor->height()));
        at = QPoint(bottom.x() - width() / 2, bottom.y() + 4);
    } else {
        const QPoint trailing = anchor->mapTo(window, QPoint(anchor->width(), anchor->height() / 2));
        at = QPoint(trailing.x() + 4, trailing.y() - height() / 2);
    }
    // The inner max keeps the upper bound from falling below 4, which std::clamp requires. With a
    // 300 wide window and a 320 wide popover, 300 - 320 - 4 = -24 becomes 4, so the panel starts
    // at x = 4.
    at.setX(std::clamp(at.x(), 4, std::max(4, window->width() - width() - 4)));
    at.setY(std::clamp(at.y(), 4, std::max(4, window->height() - height() - 4)));
    m_anchor = anchor;
    move(at);
    show();
    raise();
    // Escape is handled only for key events sent to the popover or its descendants, so focus has
    // to move here.
    setFocus();
}

bool Popover::owns(const QWidget *widget) const
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == this)
            return true;
    }
    return false;
}

bool Popover::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *widget = qobject_cast<QWidget *>(watched);
        // The filter also sees the native window's copy of the press, which is no QWidget; the
        // widget's own delivery decides.
        if (!widget || owns(widget))
            break;
        // Worked out before close(), because slots on closed() may change or delete the anchor.
        const bool onAnchor = m_anchor && (widget == m_anchor || m_anchor->isAncestorOf(widget));
        close();
        // The click that closes it on its own button must not open it again.
        return onAnchor;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && owns(widget)) {
                close();
                return true;
            }
        }
        break;
    case QEvent::ApplicationDeactivate:
        close();
        break;
    default:
        break;
    }
    return false;
}

void Popover::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    qApp->installEventFilter(this);
}

void Popover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::color(Theme::borderStrong), 1));
    painter.setBrush(Theme::color(Theme::raised));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void Popover::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
    Q_EMIT closed();
}

} // namespace tavorn
