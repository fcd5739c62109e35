#pragma once

// Mouse input as the desktop delivers it: sent to a window at a position, so
// whatever widget lies there receives it, and the check that each button of
// a shown window is what such a click reaches.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace tavorn::test {

using namespace Qt::StringLiterals;

namespace clicks {

// The time of the last event sent, in milliseconds.
inline ulong &lastClickTime()
{
    static ulong time = 0;
    return time;
}

} // namespace clicks

// Presses and releases the left button `times` times (2 is a double click)
// at `at` in `target`, its centre when not given: sent to the target's
// window at the mapped position and delivered at once, so the widget lying
// there gets it. Returns whether `target` still existed once the last
// release had been delivered, before anything posted meanwhile ran: a
// widget deleted inside its own click is what crashes the app.
inline bool clickAt(QWidget *target, int times = 1, std::optional<QPoint> at = std::nullopt)
{
    QWidget *window = target->window();
    QWindow *handle = window->windowHandle();
    const QPoint local = target->mapTo(window, at.value_or(target->rect().center()));
    const QPointF global = handle->mapToGlobal(local);
    const QPointer<QWidget> alive(target);
    ulong &time = clicks::lastClickTime();
    // Far enough from the last click not to make a double click with it.
    time += 2 * ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    for (int n = 0; n < times; ++n) {
        time += 20;
        qt_handleMouseEvent(handle, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {},
                            int(time));
        time += 20;
        qt_handleMouseEvent(handle, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {},
                            int(time));
    }
    const bool survived = !alive.isNull();
    QCoreApplication::processEvents();
    return survived;
}

// Presses and releases the right button at `at` in `target`, its centre
// when not given, through its window: the window makes the context menu
// event a person's right click makes.
inline void rightClickAt(QWidget *target, std::optional<QPoint> at = std::nullopt)
{
    QWindow *handle = target->window()->windowHandle();
    const QPoint local = target->mapTo(target->window(), at.value_or(target->rect().center()));
    QTest::mouseClick(handle, Qt::RightButton, {}, local);
}

// The widget's place in its window: class and object name of each widget
// from the window down, "QWidget" for an unnamed plain one.
inline QString objectPath(const QWidget *widget)
{
    QStringList steps;
    for (const QWidget *each = widget; each; each = each->isWindow() ? nullptr : each->parentWidget()) {
        QString step = QString::fromLatin1(each->metaObject()->className());
        if (!each->objectName().isEmpty())
            step += u'#' + each->objectName();
        steps.prepend(step);
    }
    return steps.join(u" > "_s);
}

// Whether the centre of `widget` lies inside every ancestor up to `window`,
// so that it is on screen unless scrolled away.
inline bool centreShown(const QWidget *widget, const QWidget *window)
{
    QPoint centre = widget->rect().center();
    for (const QWidget *each = widget; each != window; each = each->parentWidget()) {
        if (!each || !each->rect().contains(centre))
            return false;
        centre = each->mapToParent(centre);
    }
    return window->rect().contains(centre);
}

// Scrolls every scroll area around `widget` down to it, as a person would
// before clicking it; what is scrolled across stays.
inline void scrollTo(QWidget *widget)
{
    for (QWidget *each = widget->parentWidget(); each; each = each->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(each)) {
            const int across = scroll->horizontalScrollBar()->value();
            scroll->ensureWidgetVisible(widget);
            scroll->horizontalScrollBar()->setValue(across);
        }
    }
}

// Why a click at the centre of `widget` does not reach it, or nothing when
// it does: the widget found there in its window is neither `widget` nor
// inside it (a sibling lies over it, or a parent lets the mouse through).
inline QString missedAtCentre(const QWidget *widget)
{
    QWidget *window = widget->window();
    QWidget *reached = window->childAt(widget->mapTo(window, widget->rect().center()));
    if (reached == widget || widget->isAncestorOf(reached))
        return {};
    QString text;
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text().isEmpty() ? button->accessibleName() : button->text();
    return u"%1 «%2»: a click at its centre reaches %3"_s.arg(objectPath(widget), text,
                                                              reached ? objectPath(reached) : u"nothing"_s);
}

// Scrolls `target` into view and clicks it once a click at its centre
// reaches it, as a person clicks what a settled screen shows rather than
// where a widget stood before its layout ran. False when it never becomes
// reachable (something lies over it) or was deleted inside its own click.
[[nodiscard]] inline bool clickWhenReachable(QWidget *target)
{
    if (!QTest::qWaitFor([target] {
            scrollTo(target);
            return missedAtCentre(target).isEmpty();
        })) {
        qWarning("%s", qPrintable(missedAtCentre(target)));
        return false;
    }
    return clickAt(target);
}

// Every enabled, visible button of `root` (a shown window or a widget in
// one) that a click at its centre does not reach, as `missedAtCentre` says
// it. Buttons whose centre is scrolled out of view are left out.
inline QStringList unreachableButtons(QWidget *root)
{
    QWidget *window = root->window();
    QStringList failures;
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->window() != window || !button->isVisible() || !button->isEnabled() || !centreShown(button, window))
            continue;
        if (const QString missed = missedAtCentre(button); !missed.isEmpty())
            failures.append(missed);
    }
    return failures;
}

} // namespace tavorn::test
