#include "ui/window/MainWindowAlerts.h"

#include "app/AppState.h"
#include "ui/window/StateTask.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace tavorn {

namespace {

QMessageBox *makeBox(QWidget *window, const AlertText &text)
{
    auto *box = new QMessageBox(window);
    box->setWindowTitle(text.title);
    box->setTextFormat(Qt::PlainText);
    box->setText(text.title);
    box->setInformativeText(text.message);
    // Messages are shown as written, never read as markup.
    if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    return box;
}

} // namespace

AlertText deleteConfirmationText(const PageSummary &page, const QList<PageSummary> &productPages)
{
    const bool hasSubpages = std::any_of(productPages.cbegin(), productPages.cend(),
                                         [&page](const PageSummary &other) { return other.parentID == page.id; });
    return {QStringLiteral("¿Borrar «%1»?").arg(page.title),
            hasSubpages ? QStringLiteral("También se borrarán sus subpáginas. No se puede deshacer.")
                        : QStringLiteral("No se puede deshacer.")};
}

AlertText signOutConfirmationText(int pendingCount)
{
    return {QStringLiteral("Hay %1 cambios sin subir").arg(pendingCount),
            QStringLiteral("No se han podido subir a Supabase. Al salir se borra la copia de este Mac.")};
}

AlertText errorAlertText(const QString &message)
{
    return {QStringLiteral("Algo ha fallado"), message};
}

QMessageBox *makeDeleteConfirmation(QWidget *window, AppState &state, const PageSummary &page)
{
    QMessageBox *box = makeBox(window, deleteConfirmationText(page, state.pages()));
    box->setIcon(QMessageBox::Warning);
    QPushButton *remove = box->addButton(QStringLiteral("Borrar página"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(remove, &QAbstractButton::clicked, &state, [&state, id = page.id] { state.deletePage(id); });
    return box;
}

QMessageBox *makeSignOutConfirmation(QWidget *window, AppState &state)
{
    QMessageBox *box = makeBox(window, signOutConfirmationText(state.pendingCount()));
    box->setIcon(QMessageBox::Warning);
    QPushButton *leave = box->addButton(QStringLiteral("Salir y perderlos"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Started once the dialog has been told to close.
    QObject::connect(leave, &QAbstractButton::clicked, &state, [&state] {
        startStateTask(state, [](AppState &s) { return s.signOut(true); });
    });
    return box;
}

QMessageBox *makeErrorAlert(QWidget *window, const QString &message)
{
    QMessageBox *box = makeBox(window, errorAlertText(message));
    box->setIcon(QMessageBox::Warning);
    QPushButton *ok = box->addButton(QStringLiteral("Vale"), QMessageBox::RejectRole);
    box->setEscapeButton(ok);
    return box;
}

} // namespace tavorn
