#pragma once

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

} // namespace tavorn::test
