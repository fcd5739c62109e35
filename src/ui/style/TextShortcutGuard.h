#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

namespace tavorn {

// Keeps the line-editing bindings of Qt's text fields off the keys the
// application uses as shortcuts. On X11 a text field deletes to the end of
// the line on Ctrl+K, the whole line on Ctrl+U, moves to the line's end on
// Ctrl+E, and so on; with the shortcut that owns the key out of reach (the
// sidebar's search in the icon rail) the key would edit the text instead.
// Here a Ctrl+letter that is no clipboard, undo, redo or select-all key never
// reaches the field.
class TextShortcutGuard final : public QObject
{
    Q_OBJECT
public:
    // Guards `field`, and is owned by it.
    static void install(QWidget *field);

    // True for the Ctrl+letter keys a text field keeps.
    static bool isEditingKey(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace tavorn
