/*
 * Collects a small change request in a text field and files it as a card, to build at once or to
 * leave for later. Edits and state signals call refresh(), which sets the buttons from
 * RequestChangeModel. The buttons and the keyboard shortcuts meet in submit(), which checks the
 * model again, dismisses the sheet and starts the file() coroutine. That coroutine works on the
 * state and its own copy of the request, so it can go on after the sheet is gone.
 */
#include "workshop/RequestChangeSheet.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/StateTask.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "workshop/RequestChangeModel.h"
#include "workshop/WorkshopState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Files the change and, left for later, shows the board the card waits on;
// built now, the workshop it opens is what shows.
QCoro::Task<void> file(AppState &state, QString request, bool now)
{
    // The request is taken by value because the coroutine may suspend here, when a reference to
    // the caller's string could already dangle. The board is shown only once this has finished.
    co_await state.workshop().requestChange(request, now);
    if (!now)
        state.show(AppScreen::board());
}

} // namespace

// The state is kept by reference and must outlive the sheet.
RequestChangeSheet::RequestChangeSheet(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(u"requestChangeSheet"_s);
    setFixedWidth(600);
    auto *column = Box::column(this, 14, {24, 24, 24, 24});

    column->addWidget(themedLabel(u"Pedir un cambio"_s, 18, QFont::DemiBold, Theme::textStrong, this));
    auto *about = themedLabel(u"Para cambios pequeños en el código: un color, un texto, un ajuste. Para algo "
                              "nuevo, mejor una idea o una spec."_s,
                              13, QFont::Normal, Theme::textMuted, this);
    about->setWordWrap(true);
    column->addWidget(about);

    auto *frame = new RoundedBox(Theme::window, 1, Theme::border, 1, 8, this);
    auto *frameLayout = Box::column(frame, Box::styleSpacing, {10, 10, 10, 10});
    m_field = new GrowingTextField(6, frame);
    m_field->setObjectName(u"requestField"_s);
    m_field->setMinimumLines(3);
    // Return starts a new line here, as a request may have several; filing from the keyboard takes
    // Ctrl with Return or Enter.
    m_field->setReturnSubmits(false);
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setPlaceholderText(u"Qué quieres cambiar…"_s);
    m_field->drawOnItsBox(Theme::text, Theme::textFaint);
    frameLayout->addWidget(m_field);
    column->addWidget(frame);

    auto *examples = new QHBoxLayout;
    examples->setSpacing(8);
    for (const QString &example : RequestChangeModel::examples) {
        auto *button = new StyledButton(LinkButtonStyle(), example, this);
        button->setObjectName(u"example"_s);
        button->setToolTip(u"Usar este ejemplo"_s);
        // The color is set on a copy of the button's own palette, so its other roles stay as they
        // are.
        followTheme(button, [button] {
            button->setFont(Theme::font(12));
            QPalette palette = button->palette();
            palette.setColor(QPalette::ButtonText, Theme::color(Theme::textFaint));
            button->setPalette(palette);
        });
        // The example is captured by value, since the loop's reference ends before a click. It
        // replaces what was typed, and the text change then enables the buttons through refresh().
        connect(button, &StyledButton::clicked, this, [this, example] { setText(example); });
        examples->addWidget(button);
    }
    examples->addStretch(1);
    column->addLayout(examples);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    // It takes the room the buttons leave, and wraps rather than being cut
    // where that is too little.
    auto *note = themedLabel(u"Queda como tarjeta en el tablero."_s, 12, QFont::Normal, Theme::textFaint, this);
    note->setWordWrap(true);
    bottom->addWidget(note, 1);
    auto *cancel = new StyledButton(QuietButtonStyle(false), u"Cancelar"_s, this);
    cancel->setObjectName(u"cancelRequest"_s);
    cancel->setToolTip(u"No pedir nada"_s);
    connect(cancel, &StyledButton::clicked, this, [this] { dismissSheet(this); });
    bottom->addWidget(cancel);
    m_doNow = new StyledButton(QuietButtonStyle(false), u"Hacerlo ahora"_s, this);
    m_doNow->setObjectName(u"doNow"_s);
    connect(m_doNow, &StyledButton::clicked, this, [this] { submit(true); });
    bottom->addWidget(m_doNow);
    m_backlog = new StyledButton(QuietButtonStyle(true), u"Añadir al backlog"_s, this);
    m_backlog->setObjectName(u"addToBacklog"_s);
    // The shortcut is spelled the platform's way, so macOS shows its Command symbol where other
    // systems show Ctrl.
    m_backlog->setToolTip(u"La tarjeta va a Concepto; la construyes cuando quieras desde el tablero (%1)"_s.arg(
        QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText)));
    connect(m_backlog, &StyledButton::clicked, this, [this] { submit(false); });
    bottom->addWidget(m_backlog);
    column->addLayout(bottom);

    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(key, this);
        // Fires only while the focus is in the sheet or one of its children, so the same keys
        // elsewhere in the window do not file the request.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut goes to the backlog, like the main button; building now takes a click.
        connect(shortcut, &QShortcut::activated, this, [this] { submit(false); });
    }

    // The text, the running workshop and the sign-in are the model's three inputs, and each has a
    // signal here.
    connect(m_field, &QPlainTextEdit::textChanged, this, &RequestChangeSheet::refresh);
    connect(&state.workshop(), &WorkshopState::workshopRunningChanged, this, &RequestChangeSheet::refresh);
    connect(&state.ai(), &AIState::claudeStatusChanged, this, &RequestChangeSheet::refresh);
    followTheme(this, [this] { setFont(Theme::font(13)); });
    // An empty field sends no textChanged, so the first state of the buttons has to be set by
    // hand.
    refresh();
    m_field->setFocus();
}

QString RequestChangeSheet::text() const
{
    return m_field->toPlainText();
}

void RequestChangeSheet::setText(const QString &text)
{
    // Setting the text puts the cursor at the start; moving it to the end lets the person go on
    // typing after the example.
    m_field->setPlainText(text);
    m_field->moveCursor(QTextCursor::End);
}

void RequestChangeSheet::refresh()
{
    const RequestChangeModel model
        = RequestChangeModel::of(text(), m_state.workshop().workshopRunning(), m_state.ai().claudeStatus());
    m_doNow->setEnabled(model.canDoNow);
    m_doNow->setToolTip(model.doNowHelp);
    m_backlog->setEnabled(model.canAddToBacklog);
}

void RequestChangeSheet::submit(bool now)
{
    // The shortcut reaches this point even when the button is disabled, and the state may have
    // changed since, so the decision is made on fresh values.
    const RequestChangeModel model
        = RequestChangeModel::of(text(), m_state.workshop().workshopRunning(), m_state.ai().claudeStatus());
    if (!(now ? model.canDoNow : model.canAddToBacklog))
        return;
    // Taken before the dismissal, so nothing after it reads a member of a sheet that may be on its
    // way out. The model is a local for the same reason.
    AppState &state = m_state;
    dismissSheet(this);
    // The task is started on the state and not on the sheet, so closing the sheet does not tie up
    // the filing.
    startStateTask(state, file(state, model.request, now));
}

} // namespace tavorn
