/*
 * Collects a research question and the decision that depends on it, optionally prefilled from a
 * spec page. Edits to the question and changes of the Claude status run refresh(), which updates
 * the create button and the note about preparation. The button and Return in either field both end
 * in create(), which stores the question, closes the sheet, asks for navigation to the new page
 * and, when Claude is signed in, starts the preparation.
 */
#include "research/NewQuestionSheet.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/NavigationLater.h"
#include "platform/DetachedTask.h"
#include "platform/Text.h"
#include "research/ResearchState.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// No status yet is treated like being signed out.
bool claudeSignedIn(const AppState &state)
{
    const auto &status = state.ai().claudeStatus();
    return status && status->loggedIn;
}

} // namespace

// Built from the title as it stands: a spec called "Recordatorios" gives "¿Necesita la gente
// «Recordatorios»? ¿Qué hace hoy en su lugar?".
QString NewQuestionSheet::suggestedQuestion(const PageSummary &spec)
{
    return u"¿Necesita la gente «"_s + spec.title + u"»? ¿Qué hace hoy en su lugar?"_s;
}

// Uses the page's code instead of its title: with the code F-12 the text reads "Si F-12 pasa a
// Concepto o se descarta".
QString NewQuestionSheet::suggestedDecision(const PageSummary &spec)
{
    return u"Si "_s + spec.code().value_or(QString()) + u" pasa a Concepto o se descarta"_s;
}

// The single rule for both the button state and create(), so the two cannot disagree. The decision
// is not checked and may be left empty.
bool NewQuestionSheet::canCreate(const QString &question)
{
    return !Text::trimWhitespace(question).isEmpty();
}

// The spec is optional and serves just to fill in the two fields, which remain editable; it is not
// stored in the sheet.
NewQuestionSheet::NewQuestionSheet(AppState &state, const std::optional<PageSummary> &spec, QWidget *parent)
    : QDialog(parent), m_state(state)
{
    setObjectName(u"newQuestionSheet"_s);
    setWindowTitle(u"Nueva pregunta"_s);
    presentAsSheet(this);
    setFixedWidth(520);
    auto *column = Box::column(this, 16, {24, 24, 24, 24});
    column->addWidget(themedLabel(u"¿Qué quieres saber?"_s, 18, QFont::DemiBold, Theme::textStrong, this));

    auto *questionGroup = new QVBoxLayout;
    questionGroup->setSpacing(6);
    m_question = new GrowingTextField(3, this);
    m_question->setObjectName(u"questionField"_s);
    m_question->setPlaceholderText(u"¿Por qué dejan de apuntar gastos a la segunda semana?"_s);
    m_question->setAccessibleName(u"Pregunta"_s);
    questionGroup->addWidget(m_question);
    auto *hint = themedLabel(u"Una pregunta sobre lo que la gente hace o le pasa, no sobre tu solución."_s, 12,
                             QFont::Normal, Theme::textFaint, this);
    hint->setWordWrap(true);
    questionGroup->addWidget(hint);
    column->addLayout(questionGroup);

    auto *decisionGroup = new QVBoxLayout;
    decisionGroup->setSpacing(6);
    decisionGroup->addWidget(
        themedLabel(u"¿Qué decidirás con la respuesta?"_s, 12, QFont::DemiBold, Theme::textMuted, this));
    m_decides = new GrowingTextField(3, this);
    m_decides->setObjectName(u"decidesField"_s);
    m_decides->setPlaceholderText(u"Si hacemos recordatorios o un widget"_s);
    m_decides->setAccessibleName(u"Lo que decidirás"_s);
    decisionGroup->addWidget(m_decides);
    column->addLayout(decisionGroup);

    m_note = themedLabel(u"Al crearla, Tavorn te prepara con quién hablar, lo que crees ahora y las preguntas para la "
                         "conversación."_s,
                         12, QFont::Normal, Theme::textMuted, this);
    m_note->setObjectName(u"prepareNote"_s);
    m_note->setWordWrap(true);
    column->addWidget(m_note);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(u"Cancelar"_s, this);
    cancel->setObjectName(u"cancelQuestion"_s);
    cancel->setToolTip(u"No crear la pregunta"_s);
    // Keeps Return from activating Cancel as an auto-default button.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_create = new StyledButton(AccentButtonStyle(), u"Crear pregunta"_s, this);
    m_create->setObjectName(u"createQuestion"_s);
    m_create->setToolTip(u"Crea la pregunta y Tavorn prepara el resto"_s);
    connect(m_create, &StyledButton::clicked, this, &NewQuestionSheet::create);
    buttons->addWidget(m_create);
    column->addLayout(buttons);

    // Return creates, as the sheet's default action.
    for (GrowingTextField *field : {m_question, m_decides})
        connect(field, &GrowingTextField::submitted, this, &NewQuestionSheet::create);
    // The decision field needs no such connection, because its text does not affect whether the
    // question can be created.
    connect(m_question, &QPlainTextEdit::textChanged, this, &NewQuestionSheet::refresh);
    connect(&state.ai(), &AIState::claudeStatusChanged, this, &NewQuestionSheet::refresh);

    // Filled in before the closing refresh(), so a prefilled question starts with the create
    // button enabled.
    if (spec) {
        m_question->setPlainText(suggestedQuestion(*spec));
        m_decides->setPlainText(suggestedDecision(*spec));
    }
    refresh();
}

void NewQuestionSheet::refresh()
{
    m_create->setEnabled(canCreate(m_question->text()));
    // The note promises what create() does when Claude is signed in, so it is hidden otherwise.
    m_note->setVisible(claudeSignedIn(m_state));
}

void NewQuestionSheet::create()
{
    // Return in a field arrives here without passing through the button, so a disabled button
    // alone would not stop an empty question.
    if (!canCreate(m_question->text()))
        return;
    AppState &state = m_state;
    const auto id = state.research().createQuestion(m_question->text(), m_decides->text());
    // When nothing was created the sheet stays open and keeps what was typed.
    if (!id)
        return;
    // From here on the code uses the local state and id and no member of the sheet, which has been
    // closed.
    accept();
    showLater(state, AppScreen::researchQuestion(*id));
    if (claudeSignedIn(state))
        startDetached(&state, state.research().prepareQuestion(*id), logFailure(u"preparar la pregunta"_s));
}

} // namespace tavorn
