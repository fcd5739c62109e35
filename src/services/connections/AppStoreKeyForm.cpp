/*
 * Builds the form that connects an App Store Connect key and keeps it in step with its model. The
 * model holds the values: edits and the chosen file go into it, its changed signal runs redraw(),
 * and redraw() copies its state back to the widgets. Connecting runs as a detached task, whose
 * progress and error the form shows from the model in the same way.
 */
#include "services/connections/AppStoreKeyForm.h"

#include "app/AppState.h"
#include "platform/DetachedTask.h"
#include "services/connections/AppStoreKeyFormModel.h"
#include "services/connections/WarningLine.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/FieldReturn.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/WholeHeight.h"
#include "ui/style/WrappedText.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Gives nullopt when the dialog is cancelled. exec() runs its own event loop, so the call returns
// only once the dialog has closed, while other events go on being handled.
std::optional<QString> chooseKeyFile(QWidget *parent)
{
    QFileDialog panel(parent, u"Elige la clave que descargaste de App Store Connect (AuthKey_….p8)"_s);
    panel.setFileMode(QFileDialog::ExistingFile);
    // The second filter lets any file be picked, so the returned path need not end in .p8.
    panel.setNameFilters({u"Clave de App Store Connect (*.p8)"_s, u"Todos los archivos (*)"_s});
    panel.setDirectory(QDir::homePath());
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().constFirst();
}

} // namespace

// The model is made before the body runs because the widgets' signals are connected to it there.
AppStoreKeyForm::AppStoreKeyForm(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_model(new AppStoreKeyFormModel(state, this)), m_chooseFile(chooseKeyFile)
{
    setObjectName(u"appStoreKeyForm"_s);
    auto *column = Box::column(this, 10);

    auto *keysPage = new StyledButton(QuietButtonStyle(), u"Crear una clave en App Store Connect"_s, this);
    keysPage->setObjectName(u"appStoreKeysPage"_s);
    keysPage->setSymbol(u"arrow.up.right.square"_s);
    QObject::connect(keysPage, &StyledButton::clicked, this,
                     [this] { m_state.openURL(AppStoreKeyFormModel::keysURL()); });
    auto *keysRow = new QHBoxLayout;
    keysRow->addWidget(keysPage);
    keysRow->addStretch(1);
    column->addLayout(keysRow);

    auto *hint = new WrappedText(this);
    hint->setText(u"En «Claves de equipo», con acceso «Developer». Descarga el archivo .p8 y elígelo aquí."_s);
    hint->setColor(Theme::textFaint);
    followTheme(hint, [hint] { hint->setTextFont(Theme::font(Theme::TextStyle::callout)); });
    column->addWidget(hint);

    auto *fileRow = new QHBoxLayout;
    fileRow->setSpacing(8);
    // Made without text; redraw() gives it the label and symbol that fit the model's file.
    m_file = new StyledButton(QuietButtonStyle(), QString(), this);
    m_file->setObjectName(u"appStoreKeyFile"_s);
    QObject::connect(m_file, &StyledButton::clicked, this, &AppStoreKeyForm::chooseFile);
    fileRow->addWidget(m_file);
    m_keyID = new QLineEdit(this);
    m_keyID->setObjectName(u"appStoreKeyID"_s);
    m_keyID->setPlaceholderText(u"Key ID"_s);
    m_keyID->setFixedWidth(130);
    // textEdited comes only from the user's edits, not from setText(), so redraw() can fill the
    // field without sending the value back to the model. textChanged would close that circle.
    QObject::connect(m_keyID, &QLineEdit::textEdited, m_model, &AppStoreKeyFormModel::setKeyID);
    fileRow->addWidget(m_keyID);
    fileRow->addStretch(1);
    column->addLayout(fileRow);

    auto *issuerRow = new QHBoxLayout;
    issuerRow->setSpacing(8);
    m_issuerID = new QLineEdit(this);
    m_issuerID->setObjectName(u"appStoreIssuerID"_s);
    m_issuerID->setPlaceholderText(u"Issuer ID (encima de la lista de claves)"_s);
    QObject::connect(m_issuerID, &QLineEdit::textEdited, m_model, &AppStoreKeyFormModel::setIssuerID);
    // Return calls connectKey() whatever the button's enabled state, so the model's connect() must
    // itself cope with incomplete values.
    onFieldReturn(m_issuerID, [this] { connectKey(); });
    issuerRow->addWidget(m_issuerID, 1);
    m_connect = new StyledButton(AccentButtonStyle(), u"Conectar"_s, this);
    m_connect->setObjectName(u"appStoreConnect"_s);
    QObject::connect(m_connect, &StyledButton::clicked, this, &AppStoreKeyForm::connectKey);
    issuerRow->addWidget(m_connect);
    column->addLayout(issuerRow);

    m_spinner = new Spinner(16, this);
    column->addWidget(m_spinner);
    m_error = new WarningLine(this);
    m_error->setObjectName(u"appStoreKeyError"_s);
    column->addWidget(m_error);

    // Connected after the last widget is made, since redraw() touches the file button, both
    // fields, the connect button, the spinner and the error line.
    QObject::connect(m_model, &AppStoreKeyFormModel::changed, this, &AppStoreKeyForm::redraw);
    // The signal reports only later changes, so the first state is drawn by hand.
    redraw();
    keepWholeHeight(this);
}

void AppStoreKeyForm::chooseFile()
{
    // The dialog's parent is the whole window, not just this form. After a cancel the model keeps
    // the file it had.
    if (const std::optional<QString> path = m_chooseFile(window()))
        m_model->chooseFile(*path);
}

void AppStoreKeyForm::connectKey()
{
    // Does not wait for the result: the model's working() and error() bring it to the form through
    // redraw(), and the text given here names the action if the failure is logged.
    startDetached(this, m_model->connect(), logFailure(u"conectar la clave de App Store Connect"_s));
}

void AppStoreKeyForm::redraw()
{
    m_file->setText(m_model->fileLabel());
    m_file->setSymbol(m_model->fileSymbol());
    // Written only when it differs: setText() moves the cursor to the end and clears selection and
    // undo history, so doing it on each change would disturb someone typing in the middle of the
    // id. The issuer field below follows the same rule.
    if (m_keyID->text() != m_model->keyID())
        m_keyID->setText(m_model->keyID());
    if (m_issuerID->text() != m_model->issuerID())
        m_issuerID->setText(m_model->issuerID());
    m_connect->setEnabled(m_model->canConnect());
    m_spinner->setVisible(m_model->working());
    m_error->setMessage(m_model->error());
}

} // namespace tavorn
