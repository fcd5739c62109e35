/*
 * Joins the conversation list and the message field to the workshop state. Changes do not draw
 * directly: they ask m_refresh or m_streamed for a call, and both end in refresh, which builds the
 * entries from the current state and sets the buttons. send hands the draft to the state, whose
 * signals then bring the answer back the same way. Only one turn may run across the workshops, so
 * the pane tells its own turn from another's.
 */
#include "workshop/WorkshopChatPane.h"

#include "app/AppState.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/Hairline.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "workshop/WorkshopChatList.h"
#include "workshop/WorkshopChatModel.h"
#include "workshop/WorkshopState.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The workshops change at every streamed event of a reply; the list redraws
// at most this often for them.
constexpr std::chrono::milliseconds streamedSpacing{16};

} // namespace

WorkshopChatPane::WorkshopChatPane(AppState &state, const QUuid &specID, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_specID(specID),
      m_refresh(this, [this] { refresh(); }),
      m_streamed(this, streamedSpacing, [this] { refresh(); })
{
    setObjectName(u"chatPane"_s);
    auto *column = Box::column(this, 0);
    m_list = new WorkshopChatList(state, this);
    column->addWidget(m_list, 1);
    column->addWidget(new Hairline(this));

    auto *input = Box::row(nullptr, 8, {14, 14, 14, 14});
    auto *frame = new RoundedBox(Theme::window, 1, Theme::border, 1, 8, this);
    auto *frameLayout = Box::column(frame, Box::styleSpacing, {10, 10, 10, 10});
    m_field = new GrowingTextField(5, frame);
    m_field->setObjectName(u"messageField"_s);
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setPlaceholderText(u"Dile algo a Tavorn…"_s);
    m_field->drawOnItsBox(Theme::text, Theme::textFaint);
    frameLayout->addWidget(m_field);
    input->addWidget(frame, 1);
    m_stop = new StyledButton(QuietButtonStyle(false), u"Parar"_s, this);
    m_stop->setObjectName(u"stopTurn"_s);
    m_stop->setToolTip(u"Para a Tavorn; lo hecho se queda"_s);
    // Takes no ID, as it stops whichever turn runs; refresh shows the button only while that turn
    // is this workshop's.
    connect(m_stop, &StyledButton::clicked, this, [this] { m_state.workshop().stopWorkshop(); });
    input->addWidget(m_stop);
    m_send = new StyledButton(AccentButtonStyle(), u"Enviar"_s, this);
    m_send->setObjectName(u"sendMessage"_s);
    m_send->setToolTip(
        u"Enviar (%1)"_s.arg(QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText)));
    connect(m_send, &StyledButton::clicked, this, &WorkshopChatPane::send);
    input->addWidget(m_send);
    column->addLayout(input);

    connect(m_field, &GrowingTextField::submitted, this, &WorkshopChatPane::send);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] { m_refresh.post(); });
    // Return and the keypad's Enter are separate keys, so each needs its shortcut. The context
    // limits them to when the focus is in this pane.
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &WorkshopChatPane::send);
    }
    WorkshopState &workshops = state.workshop();
    // Streamed changes come in bursts and go through the paced call; the rarer ones below use the
    // posted call.
    connect(&workshops, &WorkshopState::workshopsChanged, this, [this] { m_streamed.post(); });
    connect(&workshops, &WorkshopState::workshopRunningChanged, this, [this] {
        // A later turn of this workshop, from here or from the bar, makes
        // the answer of "Guardar" old news.
        if (m_state.workshop().workshopRunning() == m_specID)
            m_note.reset();
        m_refresh.post();
    });
    connect(&workshops, &WorkshopState::workshopStepChanged, this, [this] { m_refresh.post(); });
    followTheme(m_field, [this] { m_field->setFont(Theme::font(13)); });
    // Comes last because it uses the list, the field and both buttons.
    refresh();
}

void WorkshopChatPane::setNote(const std::optional<QString> &note)
{
    m_note = note;
    m_refresh.post();
}

// The button, the field and the shortcuts all lead here, and a shortcut works even with the button
// disabled, so the check is made again. An empty draft or a turn running in any workshop leaves
// the field as it is.
void WorkshopChatPane::send()
{
    WorkshopState &workshops = m_state.workshop();
    const QString draft = m_field->text();
    if (!WorkshopChatModel::canSend(draft, workshops.workshopRunning().has_value()))
        return;
    // The draft was read above, so clearing the field does not lose it. The note goes too, as it
    // belongs to what came before this message.
    m_field->clear();
    m_note.reset();
    workshops.sendToWorkshop(m_specID, WorkshopChatModel::message(draft), true);
    m_refresh.post();
}

void WorkshopChatPane::refresh()
{
    m_refresh.done();
    m_streamed.done();
    WorkshopState &workshops = m_state.workshop();
    const std::optional<Workshop> workshop = workshops.workshop(m_specID);
    // False when no turn runs and when another workshop's does. In the second case "Enviar" shows
    // but is disabled, since canSend looks at any running turn.
    const bool running = workshops.workshopRunning() == m_specID;
    // A workshop that is not found leaves the list with its last entries; the buttons are still
    // updated.
    if (workshop)
        m_list->setEntries(WorkshopChatModel::entries(*workshop, running, workshops.workshopStep(), m_note));
    m_stop->setVisible(running);
    m_send->setVisible(!running);
    m_send->setEnabled(WorkshopChatModel::canSend(m_field->text(), workshops.workshopRunning().has_value()));
}

} // namespace tavorn
