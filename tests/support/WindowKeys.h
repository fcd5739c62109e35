#pragma once

#include "WindowClicks.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace tavorn::test {

// Keys as a person types them: each press and release goes to the window
// that has the keyboard, which hands it to its focus widget through the
// application, shortcuts included. A key sent to a widget directly skips
// all that, and a field no click could focus would still take it.
inline QWindow *keyboardWindow()
{
    if (QWindow *focused = QGuiApplication::focusWindow())
        return focused;
    QWidget *active = QApplication::activeWindow();
    return active ? active->windowHandle() : nullptr;
}

inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(keyboardWindow(), key, modifiers);
}

// Types `text` one character at a time; accented letters and other
// characters without a key of their own arrive with their text, as an
// input method delivers them.
inline void typeText(const QString &text)
{
    QWindow *window = keyboardWindow();
    for (const QChar ch : text) {
        const QChar upper = ch.toUpper();
        const bool plain = upper.unicode() < 0x80 && (upper.isLetterOrNumber() || upper == u' ');
        const int key = plain ? upper.unicode() : 0;
        qt_handleKeyEvent(window, QEvent::KeyPress, key, {}, QString(ch));
        qt_handleKeyEvent(window, QEvent::KeyRelease, key, {}, QString(ch));
    }
    QCoreApplication::processEvents();
}

// Gives `target` the keyboard as a person does: its window becomes the
// active one, and a field that has not the focus is clicked. False when
// the window system never hands the window the keyboard, or the click does
// not give the field the focus.
[[nodiscard]] inline bool focusForKeys(QWidget *target)
{
    QWidget *window = target->window();
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
    // Qt takes a window as active at once, but the keys go to the window the
    // window system has given the keyboard, which on X happens a little
    // later: typed before then, they land in the window that had it (a
    // sheet's parent, which its sheet blocks). QWindow::isActive() cannot
    // tell: it holds for a sheet whose parent has the keyboard. A popup is
    // handed its keys by Qt wherever the keyboard is.
    QWindow *handle = window->windowHandle();
    const auto hasKeyboard = [handle] { return QGuiApplication::focusWindow() == handle; };
    if (handle && window->windowType() != Qt::Popup && !hasKeyboard()) {
        handle->requestActivate();
        if (!QTest::qWaitFor(hasKeyboard, 10000))
            return false;
    }
    if (target->isWindow() || target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()))
        return true;
    return clickAt(target) && QTest::qWaitFor([target] { return target->hasFocus(); });
}

// Types into `target`, focusing it first as `focusForKeys` does.
[[nodiscard]] inline bool typeInto(QWidget *target, const QString &text)
{
    if (!focusForKeys(target))
        return false;
    typeText(text);
    return true;
}

// Presses a key on `target`, focusing it first as `focusForKeys` does.
[[nodiscard]] inline bool pressOn(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    if (!focusForKeys(target))
        return false;
    pressKey(key, modifiers);
    return true;
}

} // namespace tavorn::test
