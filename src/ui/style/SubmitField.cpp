/*
 * Lets the line edit handle the key first, then accepts Return and Enter so that they do not
 * travel on to the parent widgets.
 */
#include "ui/style/SubmitField.h"

#include <QKeyEvent>

namespace tavorn {

void SubmitField::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

} // namespace tavorn
