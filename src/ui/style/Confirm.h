#pragma once

#include "ui/style/AlertText.h"

#include <QString>

class QMessageBox;
class QPushButton;
class QWidget;

namespace tavorn {

// A question asked before an action: its title (the window's too) and
// message, and the button that takes the action.
struct Confirmation
{
    AlertText text;
    QString action;
    // A destructive action wears the warning icon and leaves "Cancelar" the
    // default button; any other is itself the default.
    bool destructive = true;
};

// The message box of a confirmation and its two buttons.
struct ConfirmBox
{
    QMessageBox *box;
    QPushButton *action;
    QPushButton *cancel;
};

// A message box over `parent` asking `confirmation`, its texts shown as
// written (never read as markup), with the action's button and "Cancelar",
// which Escape presses. Not shown yet: the caller connects the buttons and
// opens it.
ConfirmBox confirm(QWidget *parent, const Confirmation &confirmation);

} // namespace tavorn
