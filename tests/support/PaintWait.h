#pragma once

// Waiting for a widget to be painted, in place of waiting a fixed time for
// what is queued before it (layouts, posted calls, the repaint itself).

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace tavorn::test {

namespace paintwait {

class PaintSeen final : public QObject
{
public:
    bool seen = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            seen = true;
        return false;
    }
};

} // namespace paintwait

// Asks `widget` (shown) to repaint and waits until it has: everything posted
// before that ran, and what it shows now is on screen. False when it was
// not painted within `timeout` milliseconds or was deleted.
[[nodiscard]] inline bool waitForPaint(QWidget *widget, int timeout = 10000)
{
    const QPointer<QWidget> alive(widget);
    paintwait::PaintSeen paint;
    widget->installEventFilter(&paint);
    widget->update();
    const bool painted = QTest::qWaitFor([&] { return paint.seen || alive.isNull(); }, timeout) && !alive.isNull();
    if (alive)
        widget->removeEventFilter(&paint);
    return painted;
}

} // namespace tavorn::test
