/*
 * Lays out three numbered setup steps with link buttons, then the key file button with its
 * spinner, then a line for errors. A click runs the stored chooser, and a chosen path goes to the
 * model's connectFile as a detached task. The form takes no result from that call: the model emits
 * changed, and redraw copies its working state and error into the widgets. The model is thus the
 * one place where the state of an attempt lives.
 */
#include "services/connections/PlayAccountForm.h"

#include "app/AppState.h"
#include "platform/DetachedTask.h"
#include "services/connections/PlayAccountFormModel.h"
#include "services/connections/WarningLine.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WholeHeight.h"
#include "ui/style/WrappedText.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Runs the dialog in its own event loop, so the call returns only after the person answers.
// Cancelling and accepting with an empty selection both give nullopt.
std::optional<QString> chooseKeyFile(QWidget *parent)
{
    QFileDialog panel(parent, u"Elige la clave JSON de la cuenta de servicio de Google"_s);
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setNameFilter(u"Clave JSON (*.json)"_s);
    panel.setDirectory(QDir::homePath());
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().constFirst();
}

} // namespace

// The model is a child of the form and is destroyed with it. chooseKeyFile is just the default:
// setFileChooser can swap it for a chooser that opens no dialog.
PlayAccountForm::PlayAccountForm(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_model(new PlayAccountFormModel(state, this)), m_chooseFile(chooseKeyFile)
{
    setObjectName(u"playAccountForm"_s);
    auto *column = Box::column(this, 8);
    column->addWidget(line(1, u"Activa la API de Google Play en Google Cloud."_s, u"Activar la API"_s,
                           PlayAccountFormModel::apiURL()));
    column->addWidget(line(2, u"Crea una cuenta de servicio y, en «Claves», descarga una clave JSON."_s,
                           u"Cuentas de servicio"_s, PlayAccountFormModel::cloudURL()));
    column->addWidget(line(3, u"En Play Console, invita el correo de esa cuenta con permiso para ver la app."_s,
                           u"Usuarios y permisos"_s, PlayAccountFormModel::usersURL()));

    column->addSpacing(4);
    auto *fileRow = new QHBoxLayout;
    fileRow->setSpacing(8);
    m_file = new StyledButton(AccentButtonStyle(), u"Elegir el archivo JSON…"_s, this);
    m_file->setObjectName(u"playKeyFile"_s);
    m_file->setSymbol(u"doc.badge.plus"_s);
    QObject::connect(m_file, &StyledButton::clicked, this, &PlayAccountForm::chooseFile);
    fileRow->addWidget(m_file);
    m_spinner = new Spinner(16, this);
    fileRow->addWidget(m_spinner);
    fileRow->addStretch(1);
    column->addLayout(fileRow);

    m_error = new WarningLine(this);
    m_error->setObjectName(u"playAccountError"_s);
    column->addWidget(m_error);

    QObject::connect(m_model, &PlayAccountFormModel::changed, this, &PlayAccountForm::redraw);
    // Sets the initial state, as no changed signal has arrived yet. It has to come after the
    // button, spinner and warning line are created, because redraw dereferences all three.
    redraw();
    keepWholeHeight(this);
}

QWidget *PlayAccountForm::line(int number, const QString &text, const QString &link, const QUrl &url)
{
    auto *line = new QWidget(this);
    auto *row = Box::row(line, 8);
    auto *numberLabel = themedLabel(u"%1."_s.arg(number), Theme::baseSize(Theme::TextStyle::callout), QFont::Normal,
                                    Theme::textFaint, line);
    // One fixed width for the numbers makes the texts of the three steps start at the same x.
    numberLabel->setFixedWidth(14);
    numberLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(numberLabel, 0, Qt::AlignTop);
    auto *step = new WrappedText(line);
    step->setText(text);
    step->setColor(Theme::textMuted);
    followTheme(step, [step] { step->setTextFont(Theme::font(Theme::TextStyle::callout)); });
    // Beside its link the step keeps a few words a line.
    step->setMinimumWidth(160);
    row->addWidget(step, 1);
    row->addSpacing(4);
    auto *open = new StyledButton(LinkButtonStyle(), link, line);
    open->setObjectName(u"playStep%1"_s.arg(number));
    // The url is captured by value because the reference parameter is gone by the time of a click.
    QObject::connect(open, &StyledButton::clicked, this, [this, url] { m_state.openURL(url); });
    row->addWidget(open, 0, Qt::AlignTop);
    return line;
}

void PlayAccountForm::chooseFile()
{
    // A cancelled choice never reaches the model, so an error already on show stays there.
    if (const std::optional<QString> path = m_chooseFile(window()))
        startDetached(this, m_model->connectFile(*path), logFailure(u"conectar la cuenta de Google Play"_s));
}

void PlayAccountForm::redraw()
{
    // Disabling the button during an attempt keeps a second click from starting another one
    // alongside it.
    m_file->setEnabled(!m_model->working());
    m_spinner->setVisible(m_model->working());
    m_error->setMessage(m_model->error());
}

} // namespace tavorn
