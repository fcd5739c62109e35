/*
 * Builds a small sheet with one name field and two buttons, and leaves the outcome to its opener.
 * Cancelling rejects the dialog, creating accepts it, and the typed text is then read through
 * name().
 */
#include "editor/NewAreaDialog.h"

#include "editor/EditorWidgets.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

NewAreaDialog::NewAreaDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(u"Nueva área"_s);
    presentAsSheet(this);
    setFixedWidth(320);
    auto *column = Box::column(this, 10, {20, 20, 20, 20});
    column->addWidget(makeLabel(u"Nueva área"_s, LabelLook::title(), this));
    auto *message = makeLabel(u"Una función o parte del producto: Exportación, Pagos, Sincronización…"_s,
                              LabelLook::secondary(), this);
    message->setWordWrap(true);
    column->addWidget(message);
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(u"Nombre del área"_s);
    column->addWidget(m_name);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new StyledButton(QuietButtonStyle(), u"Cancelar"_s, this);
    connect(cancel, &StyledButton::clicked, this, &QDialog::reject);
    m_create = new StyledButton(QuietButtonStyle(true), u"Crear"_s, this);
    connect(m_create, &StyledButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(m_create);
    column->addLayout(buttons);
}

// The text as typed, not trimmed. Blank text does not stop the dialog from being accepted, so the
// caller must handle a name of spaces.
QString NewAreaDialog::name() const
{
    return m_name->text();
}

void NewAreaDialog::keyPressEvent(QKeyEvent *event)
{
    // Return and the keypad's Enter press the create button, so they share its path to accept().
    // Other keys go on to QDialog, where Escape rejects.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_create->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tavorn
