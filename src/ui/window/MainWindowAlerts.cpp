/*
 * Builds the delete, sign-out and error dialogs in two steps: a text function turns plain values
 * into a title and a message, then a maker puts them in a box and returns it to its caller. The
 * two confirmations touch AppState only from the click of their action button, so closing them any
 * other way changes nothing here. The error alert only informs and has no action to connect.
 */
#include "ui/window/MainWindowAlerts.h"

#include "app/AppState.h"
#include "app/StateTask.h"
#include "ui/style/Confirm.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

QMessageBox *makeBox(QWidget *window, const AlertText &text)
{
    auto *box = new QMessageBox(window);
    box->setWindowTitle(text.title);
    box->setTextFormat(Qt::PlainText);
    box->setText(text.title);
    // Must come before the lookup below: QMessageBox creates its informative label when this text
    // is set.
    box->setInformativeText(text.message);
    // Messages are shown as written, never read as markup.
    if (auto *informative = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s))
        informative->setTextFormat(Qt::PlainText);
    return box;
}

} // namespace

AlertText deleteConfirmationText(const PageSummary &page, const QList<PageSummary> &productPages)
{
    // One direct child is enough to choose the longer warning; deeper descendants are not looked
    // for.
    const bool hasSubpages = std::any_of(productPages.cbegin(), productPages.cend(),
                                         [&page](const PageSummary &other) { return other.parentID == page.id; });
    return {u"¿Borrar «%1»?"_s.arg(page.title),
            hasSubpages ? u"También se borrarán sus subpáginas. No se puede deshacer."_s : u"No se puede deshacer."_s};
}

AlertText signOutConfirmationText(int pendingCount)
{
    // 1 takes the singular text; other counts, such as 3, take the plural with the number filled
    // in.
    return {pendingCount == 1 ? u"Hay 1 cambio sin subir"_s : u"Hay %1 cambios sin subir"_s.arg(pendingCount),
            u"No se han podido subir a Supabase. Al salir se borra la copia de este ordenador."_s};
}

AlertText errorAlertText(const QString &message)
{
    return {u"Algo ha fallado"_s, message};
}

QMessageBox *makeDeleteConfirmation(QWidget *window, AppState &state, const PageSummary &page)
{
    const ConfirmBox asked = confirm(window, {deleteConfirmationText(page, state.pages()), u"Borrar página"_s});
    // The id is copied because the page is only a reference, and the click comes after this
    // function has returned.
    QObject::connect(asked.action, &QAbstractButton::clicked, &state, [&state, id = page.id] { state.deletePage(id); });
    return asked.box;
}

QMessageBox *makeSignOutConfirmation(QWidget *window, AppState &state)
{
    const ConfirmBox asked = confirm(window, {signOutConfirmationText(state.pendingCount()), u"Salir y perderlos"_s});
    // Started once the dialog has been told to close.
    QObject::connect(asked.action, &QAbstractButton::clicked, &state,
                     [&state] { startStateTask(state, state.signOut(true)); });
    return asked.box;
}

QMessageBox *makeErrorAlert(QWidget *window, const QString &message)
{
    QMessageBox *box = makeBox(window, errorAlertText(message));
    box->setIcon(QMessageBox::Warning);
    // As the escape button, it also answers the Escape key.
    QPushButton *ok = box->addButton(u"Vale"_s, QMessageBox::RejectRole);
    box->setEscapeButton(ok);
    return box;
}

} // namespace tavorn
