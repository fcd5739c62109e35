/*
 * Turns a Confirmation into a QMessageBox with an action button and a cancel button, and hands all
 * three back as plain pointers that the box and its parent own.
 */
#include "Confirm.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tavorn {

ConfirmBox confirm(QWidget *parent, const Confirmation &confirmation)
{
    auto *box = new QMessageBox(parent);
    box->setWindowTitle(confirmation.text.title);
    // The default AutoText would show a title such as "<b>x</b>" in bold.
    box->setTextFormat(Qt::PlainText);
    box->setText(confirmation.text.title);
    box->setInformativeText(confirmation.text.message);
    // The informative text has no format of its own to set.
    if (auto *informative = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s))
        informative->setTextFormat(Qt::PlainText);
    if (confirmation.destructive)
        box->setIcon(QMessageBox::Warning);
    QPushButton *action = box->addButton(
        confirmation.action, confirmation.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(u"Cancelar"_s, QMessageBox::RejectRole);
    // For a destructive action Return therefore cancels, while Escape cancels in both cases.
    box->setDefaultButton(confirmation.destructive ? cancel : action);
    box->setEscapeButton(cancel);
    return {box, action, cancel};
}

} // namespace tavorn
