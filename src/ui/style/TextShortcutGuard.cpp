/*
 * Swallows Ctrl+letter presses before a text field can act on them, letting through those
 * isEditingKey() recognises. install() makes the filter a child of the field, so both end
 * together. A blocked press is marked ignored yet kept from the field, so Qt offers it to the
 * field's parent next.
 */
#include "ui/style/TextShortcutGuard.h"

#include <QKeyEvent>
#include <QWidget>

namespace tavorn {

void TextShortcutGuard::install(QWidget *field)
{
    field->installEventFilter(new TextShortcutGuard(field));
}

bool TextShortcutGuard::isEditingKey(const QKeyEvent &event)
{
    for (const QKeySequence::StandardKey kept : {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Copy,
                                                 QKeySequence::Cut, QKeySequence::Paste, QKeySequence::SelectAll}) {
        if (event.matches(kept))
            return true;
    }
    // Redo's other common key, bound on some desktops only.
    return (event.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && event.key() == Qt::Key_Y;
}

bool TextShortcutGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Shift is dropped, so Ctrl+Shift+K is stopped like Ctrl+K; Alt is not, so Ctrl+Alt+K passes.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool controlLetter = modifiers == Qt::ControlModifier && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z;
    if (controlLetter && !isEditingKey(*key)) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavorn
