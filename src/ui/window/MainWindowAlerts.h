#pragma once

#include "model/PageSummary.h"
#include "ui/style/AlertText.h"

#include <QList>
#include <QString>

class QMessageBox;
class QWidget;

namespace tavorn {

class AppState;

// "¿Borrar «<title>»?", warning of the subpages when the product has any.
AlertText deleteConfirmationText(const PageSummary &page, const QList<PageSummary> &productPages);
AlertText signOutConfirmationText(int pendingCount);
AlertText errorAlertText(const QString &message);

// The dialogs, ready to open over `window`. Each acts on the values it was
// made with; closing it is left to the presenter, which clears the request.
QMessageBox *makeDeleteConfirmation(QWidget *window, AppState &state, const PageSummary &page);
QMessageBox *makeSignOutConfirmation(QWidget *window, AppState &state);
QMessageBox *makeErrorAlert(QWidget *window, const QString &message);

} // namespace tavorn
