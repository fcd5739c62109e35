/*
 * Builds the AI settings sheet once and then keeps it in step with the application state. The
 * builder methods create widgets and store pointers to those that change; the `show…` methods read
 * the state afresh and update them, first from the constructor and later from change signals. User
 * actions go the other way, into `AIState`, `PMState` or the sheet requests. While visible, the
 * sheet also holds one unit of the shared `claudeWatching` count, which must be given back exactly
 * once.
 */
#include "ai/AISettingsSheet.h"

#include "ai/AISettingsModel.h"
#include "ai/AIState.h"
#include "ai/AnthropicKeySteps.h"
#include "ai/ClaudeUsageView.h"
#include "ai/MonthlyCapField.h"
#include "ai/PMJobRow.h"
#include "ai/RepoFolderPanel.h"
#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "app/StateTask.h"
#include "pm/PMState.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BetaBadge.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RaisedBlock.h"
#include "ui/style/SheetFooter.h"
#include "ui/style/SheetHeader.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/Spinner.h"
#include "ui/style/StatusDot.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

StyledButton *quiet(const QString &text, const QString &tip, const QString &name, QWidget *parent)
{
    auto *button = new StyledButton(QuietButtonStyle(), text, parent);
    button->setToolTip(tip);
    button->setObjectName(name);
    return button;
}

} // namespace

AISettingsSheet::AISettingsSheet(AppState &state, QWidget *parent)
    : ScrollingSheet(QSize(600, 680), 28, 22, parent), m_state(state), m_chooseFolder(&RepoFolderPanel::choose)
{
    setObjectName(u"aiSettingsSheet"_s);
    setFont(Theme::font(13));

    // The builders run in the order the blocks appear, and all of them must finish before the
    // first `show…` call, since those methods use the stored widget pointers without checking
    // them.
    QVBoxLayout *stack = body();
    stack->addWidget(header());
    stack->addWidget(engineBlock());
    stack->addWidget(new ClaudeUsageView(state, false, bodyWidget()));
    stack->addWidget(switches());
    // An empty layout that holds the job row's place between the switches and the row for other
    // tools; `showJob` fills and empties it.
    m_jobSlot = Box::column(nullptr);
    stack->addLayout(m_jobSlot);
    stack->addWidget(othersRow());
    stack->addWidget(advanced());
    stack->addStretch(1);
    setFooter(footer());

    // Handlers ignore what a signal carries and reread the state, so several signals can share
    // one. A status, job or product change has more than one dependent part, so those signals are
    // connected more than once.
    AIState &ai = state.ai();
    connect(&ai, &AIState::claudeStatusChanged, this, &AISettingsSheet::showEngine);
    connect(&ai, &AIState::claudeStatusReadingChanged, this, &AISettingsSheet::showEngine);
    connect(&ai, &AIState::claudeConnectingChanged, this, &AISettingsSheet::showEngine);
    connect(&ai, &AIState::claudeConnectErrorChanged, this, &AISettingsSheet::showEngine);
    connect(&ai, &AIState::pmJobChanged, this, &AISettingsSheet::showJob);
    connect(&ai, &AIState::anthropicKeyHintChanged, this, &AISettingsSheet::showKey);
    connect(&ai, &AIState::anthropicKeyNotRememberedChanged, this, &AISettingsSheet::showKey);
    connect(&ai, &AIState::monthSpentChanged, this, &AISettingsSheet::showKey);
    connect(&ai, &AIState::monthlyCapChanged, this, &AISettingsSheet::showKey);
    connect(&state, &AppState::selectedProductIDChanged, this, &AISettingsSheet::showCodeFolder);
    connect(&ai, &AIState::claudeStatusChanged, this, &AISettingsSheet::showReviewNow);
    connect(&ai, &AIState::pmJobChanged, this, &AISettingsSheet::showReviewNow);
    connect(&state, &AppState::selectedProductIDChanged, this, &AISettingsSheet::showReviewNow);
    // Signals report only later changes, so each part is filled once by hand here.
    showEngine();
    showReviewNow();
    showJob();
    showCodeFolder();
    showKey();
}

// Covers a sheet destroyed while still watching. By the time the base destructor runs, this
// class's `hideEvent` can no longer be reached, so the count has to be lowered here.
AISettingsSheet::~AISettingsSheet()
{
    if (m_watching)
        m_state.ai().setClaudeWatching(m_state.ai().claudeWatching() - 1);
}

void AISettingsSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget can receive a further show event without a hide in between as far as this flag is
    // concerned, so the flag limits the sheet to one unit: a count of 0 goes to 1 and stays there
    // until `hideEvent` or the destructor returns it.
    if (m_watching)
        return;
    m_watching = true;
    m_state.ai().setClaudeWatching(m_state.ai().claudeWatching() + 1);
    // The settings may have changed while the sheet was hidden, and no signal is connected to the
    // switches, so they are reread on showing.
    loadSwitches();
    startStateTask(m_state, m_state.ai().refreshClaudeStatus());
}

void AISettingsSheet::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Pairs with `showEvent`: clearing the flag before lowering the count means neither a second
    // hide nor the destructor lowers it again.
    if (!m_watching)
        return;
    m_watching = false;
    m_state.ai().setClaudeWatching(m_state.ai().claudeWatching() - 1);
}

QWidget *AISettingsSheet::header()
{
    return new SheetHeader(u"sparkles"_s, u"IA"_s,
                           u"Pienso con el Claude Code de este ordenador y tu suscripción de Claude. Leo tu código, "
                           "escribo la documentación, reviso lo que escribes y te aviso de lo importante."_s,
                           new BetaBadge);
}

// Lays out the engine's dot, texts, spinner and two buttons, leaving the title, subtitle and
// connect button without text. `showEngine` fills them in and decides which button is seen.
QWidget *AISettingsSheet::engineBlock()
{
    auto *block = new RaisedBlock(true, nullptr);
    block->setObjectName(u"engineBlock"_s);
    auto *row = Box::row(block, 10, {12, 12, 12, 12});
    auto *dot = new StatusDot(8, Theme::textFaint, block);
    m_dot = dot;
    row->addWidget(dot);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_engineTitle = themedLabel(QString(), 0, QFont::Medium, Theme::text, block);
    m_engineTitle->setObjectName(u"engineTitle"_s);
    m_engineTitle->setTextFormat(Qt::PlainText);
    // Wrapping lets the title give way to a long progress text on the button.
    m_engineTitle->setWordWrap(true);
    texts->addWidget(m_engineTitle);
    m_engineSubtitle = wrappedLabel(QString(), 12, QFont::Normal, Theme::textFaint, block);
    m_engineSubtitle->setObjectName(u"engineSubtitle"_s);
    texts->addWidget(m_engineSubtitle);
    row->addLayout(texts, 1);
    m_engineSpinner = new Spinner(14, block);
    row->addWidget(m_engineSpinner);
    m_engineButton = new StyledButton(AccentButtonStyle(), QString(), block);
    m_engineButton->setObjectName(u"engineConnect"_s);
    connect(m_engineButton, &StyledButton::clicked, this,
            [this] { startStateTask(m_state, m_state.ai().connectClaude()); });
    row->addWidget(m_engineButton);
    m_check = new StyledButton(QuietButtonStyle(), u"Comprobar"_s, block);
    m_check->setObjectName(u"engineCheck"_s);
    connect(m_check, &StyledButton::clicked, this,
            [this] { startStateTask(m_state, m_state.ai().refreshClaudeStatus()); });
    row->addWidget(m_check);
    return block;
}

// Maps the model's `Engine` onto the widgets. Exactly one of the two buttons is visible: the
// connect button until Claude Code is ready, the check button afterwards.
void AISettingsSheet::showEngine()
{
    const AIState &ai = m_state.ai();
    const auto engine = AISettingsModel::engine(ai.claudeStatus(), ai.claudeConnecting(), ai.claudeConnectError());
    using Dot = AISettingsModel::Engine::Dot;
    m_dot->setColor(engine.dot == Dot::ready           ? Theme::green
                        : engine.dot == Dot::unchecked ? Theme::textFaint
                                                       : Theme::red);
    m_engineTitle->setText(engine.title);
    m_engineSubtitle->setText(engine.subtitle);
    // An empty subtitle is hidden so that it takes no room under the title.
    m_engineSubtitle->setVisible(!engine.subtitle.isEmpty());
    m_engineSpinner->setVisible(engine.spinner);
    m_engineButton->setVisible(!engine.ready);
    m_check->setVisible(engine.ready);
    // Keeps a second check from being started here while a reading is under way;
    // `claudeStatusReadingChanged` brings the button back.
    m_check->setEnabled(!ai.claudeStatusReading());
    (engine.ready ? m_check : m_engineButton)->setToolTip(engine.buttonTip);
    // The check button has a fixed text, so the model's text and enabled state go only to the
    // connect button.
    if (!engine.ready) {
        m_engineButton->setText(engine.button);
        m_engineButton->setEnabled(engine.buttonEnabled);
    }
}

// Adds one labelled check box to `into` and records it in `m_switches`. It sets no initial value;
// `loadSwitches` does that by position, so the order of the calls to this method matters.
QCheckBox *AISettingsSheet::toggle(const QString &title, const QString &detail, const QString &name,
                                   std::function<void(bool)> save, QVBoxLayout *into)
{
    auto *row = new QWidget;
    auto *layout = Box::row(row, Box::styleSpacing, {0, 8, 0, 8});
    auto *box = new QCheckBox(row);
    box->setObjectName(name);
    layout->addWidget(box, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(themedLabel(title, 0, QFont::Normal, Theme::text, row));
    texts->addWidget(wrappedLabel(detail, 12, QFont::Normal, Theme::textFaint, row));
    layout->addLayout(texts, 1);
    into->addWidget(row);
    // With the sheet as context, the connection ends when the sheet is destroyed.
    connect(box, &QCheckBox::toggled, this, std::move(save));
    m_switches << box;
    return box;
}

void AISettingsSheet::loadSwitches()
{
    const PMState &pm = m_state.pm();
    // Must list the values in the order `switches` creates the boxes: review, daily, pause. A new
    // switch needs its value at the same position here, because the loop runs over the boxes and
    // indexes this array.
    const bool values[] = {pm.pmAutoReview(), pm.pmAutoDaily(), pm.pmPaused()};
    for (qsizetype i = 0; i < m_switches.size(); ++i) {
        // `setChecked` emits `toggled` when the value changes, which would send the value just
        // read back to the setter. The blocker lasts for one turn of the loop.
        const QSignalBlocker quiet(m_switches[i]);
        m_switches[i]->setChecked(values[i]);
    }
}

QWidget *AISettingsSheet::switches()
{
    auto *block = new QWidget;
    auto *column = Box::column(block, 0);
    auto *heading = themedLabel(u"Qué hago por mi cuenta"_s, 11, QFont::Medium, Theme::textFaint, block);
    heading->setContentsMargins(0, 0, 0, 6);
    column->addWidget(heading);
    // The lambdas below capture the `PMState` object this reference names, not the local name, so
    // they stay valid after this method returns for as long as that object lives.
    PMState &pm = m_state.pm();
    toggle(
        u"Revisar al pasar a «En revisión»"_s, u"Dejo comentarios en la página; nunca la cambio."_s, u"pm.autoReview"_s,
        [&pm](bool on) { pm.setPmAutoReview(on); }, column);
    toggle(
        u"Repasar el producto una vez al día"_s, u"Al abrirlo, preparo «Lo más importante ahora»."_s, u"pm.autoDaily"_s,
        [&pm](bool on) { pm.setPmAutoDaily(on); }, column);
    toggle(
        u"Pausar a Tavorn"_s, u"No hago nada solo hasta que lo reactives."_s, u"pm.paused"_s,
        [&pm](bool on) { pm.setPmPaused(on); }, column);
    // Runs after the three calls above because it reaches only the boxes already in `m_switches`.
    loadSwitches();
    auto *buttons = Box::row(nullptr, 8, {0, 10, 0, 0});
    m_reviewNow = quiet(u"Repasar ahora"_s, u"Prepara ahora los avisos del producto elegido"_s, u"reviewNow"_s, block);
    connect(m_reviewNow, &StyledButton::clicked, this,
            [this] { startStateTask(m_state, m_state.pm().refreshInsights()); });
    buttons->addWidget(m_reviewNow);
    // Created without text or tip, as both depend on the selected product; `showCodeFolder`
    // supplies them.
    m_codeFolder = quiet(QString(), QString(), u"codeFolder"_s, block);
    connect(m_codeFolder, &StyledButton::clicked, this, &AISettingsSheet::chooseCodeFolder);
    buttons->addWidget(m_codeFolder);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return block;
}

// Depends on the job, the Claude status and the selected product, so the constructor connects a
// change of any of the three to it.
void AISettingsSheet::showReviewNow()
{
    const AIState &ai = m_state.ai();
    m_reviewNow->setEnabled(AISettingsModel::canReviewNow(ai.pmJob(), AISettingsModel::claudeReady(ai.claudeStatus()),
                                                          m_state.selectedProduct().has_value()));
}

// The folder is looked up by product id, so switching products changes the label. With no product
// the button is hidden and its old text is left alone.
void AISettingsSheet::showCodeFolder()
{
    const auto product = m_state.selectedProduct();
    m_codeFolder->setVisible(product.has_value());
    if (!product)
        return;
    m_codeFolder->setText(AISettingsModel::codeFolderLabel(m_state.pm().repoFolder(product->id)));
    m_codeFolder->setToolTip(u"La carpeta de este ordenador donde está el código de "_s + product->name);
}

void AISettingsSheet::chooseCodeFolder()
{
    const auto product = m_state.selectedProduct();
    // Without a product there is no id to store a folder under.
    if (!product)
        return;
    const auto folder = m_chooseFolder(m_state.pm().repoFolder(product->id));
    // An empty answer from the chooser leaves the stored folder as it was.
    if (!folder)
        return;
    m_state.pm().setRepoFolder(*folder, product->id);
    // The constructor connects only the product change to this method, so the label is refreshed
    // by hand after a new choice.
    showCodeFolder();
}

// Handles three cases: no job removes the row, a job with a row already present updates it in
// place, and a first job creates the row in its slot.
void AISettingsSheet::showJob()
{
    const auto &job = m_state.ai().pmJob();
    if (!job) {
        // Deleting a widget also takes it out of its layout, and deleting a null pointer does
        // nothing. The pointer is then cleared so the next job builds a new row.
        delete m_jobRow;
        m_jobRow = nullptr;
        return;
    }
    if (m_jobRow) {
        m_jobRow->setJob(*job);
        return;
    }
    m_jobRow = new PMJobRow(m_state, *job, [this] { dismissSheet(this); });
    m_jobSlot->addWidget(m_jobRow);
}

QWidget *AISettingsSheet::othersRow()
{
    auto *row = new QWidget;
    auto *layout = Box::row(row, 8);
    layout->addWidget(
        themedLabel(u"Usar Tavorn desde Claude, Cursor u otra IA"_s, 0, QFont::Normal, Theme::textMuted, row));
    layout->addStretch(1);
    auto *others = quiet(u"Conectar…"_s, u"Conecta Tavorn por MCP con otras IA"_s, u"connectOthers"_s, row);
    connect(others, &StyledButton::clicked, this, [this] {
        // The state is taken out of the sheet before dismissing it, so the request that follows
        // doesn't go through `this`.
        AppState &state = m_state;
        dismissSheet(this);
        state.sheets().setShowingAgentAccess(true);
    });
    layout->addWidget(others);
    return row;
}

// Builds the collapsible API key section. Its changing content lives in `m_keySlot`, which stays
// empty until `showKey` puts either the steps or the key form there.
QWidget *AISettingsSheet::advanced()
{
    auto *block = new QWidget;
    auto *column = Box::column(block, 0);
    m_disclosure = new QToolButton(block);
    m_disclosure->setObjectName(u"advancedKey"_s);
    m_disclosure->setText(u"Avanzado: clave de API"_s);
    m_disclosure->setCheckable(true);
    m_disclosure->setAutoRaise(true);
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setArrowType(Qt::RightArrow);
    followTheme(m_disclosure, [disclosure = m_disclosure] {
        disclosure->setFont(Theme::font(12));
        QPalette palette = disclosure->palette();
        palette.setColor(QPalette::ButtonText, Theme::color(Theme::textFaint));
        disclosure->setPalette(palette);
    });
    column->addWidget(m_disclosure, 0, Qt::AlignLeft);
    m_keyContent = new QWidget(block);
    auto *content = Box::column(m_keyContent, 12, {0, 10, 0, 0});
    content->addWidget(wrappedLabel(u"Si no tienes Claude Code, puedo documentar con una clave de API de Anthropic "
                                    "(pago por uso, con tope)."_s,
                                    0, QFont::Normal, Theme::textMuted, m_keyContent));
    m_keySlot = Box::column(nullptr);
    content->addLayout(m_keySlot);
    // Starts closed, matching the right-pointing arrow. `toggled` fires only on a change, so the
    // initial state has to be set here.
    m_keyContent->hide();
    column->addWidget(m_keyContent);
    connect(m_disclosure, &QToolButton::toggled, this, [this](bool open) {
        m_disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_keyContent->setVisible(open);
    });
    return block;
}

// Keeps one of two forms in `m_keySlot`: the steps for adding a key while there is no hint, or the
// key line with its cap field once there is one. `m_keyForm` points to whichever is current, and a
// form is replaced only when the other kind is needed.
void AISettingsSheet::showKey()
{
    const AIState &ai = m_state.ai();
    const auto &hint = ai.anthropicKeyHint();
    // The steps stay while no key is stored; the key line follows the hint,
    // the month's spending and the cap.
    if (!hint) {
        // `inherits` compares class names from the meta-object, so the namespace is part of the
        // text. A mismatch would rebuild the steps on every signal and lose the state of the
        // existing widget.
        if (m_keyForm && m_keyForm->inherits("tavorn::AnthropicKeySteps"))
            return;
        delete m_keyForm;
        m_keyForm = new AnthropicKeySteps(m_state);
        m_keySlot->addWidget(m_keyForm);
        m_keyForm->show();
        return;
    }
    // Finding a "keyLine" label tells whether the key form is already in place, since that name is
    // given only in the branch below. A null result means there is no form yet or the steps are
    // showing.
    auto *line = m_keyForm ? m_keyForm->findChild<QLabel *>(u"keyLine"_s) : nullptr;
    if (!line) {
        delete m_keyForm;
        m_keyForm = new QWidget;
        auto *column = Box::column(m_keyForm);
        auto *keyRow = new QHBoxLayout;
        line = themedLabel(QString(), 0, QFont::Normal, Theme::textMuted, m_keyForm);
        line->setObjectName(u"keyLine"_s);
        // Plain text keeps the label from interpreting the hint as markup.
        line->setTextFormat(Qt::PlainText);
        keyRow->addWidget(line);
        keyRow->addStretch(1);
        auto *disconnect
            = quiet(u"Desconectar"_s, u"Borra la clave del llavero del escritorio"_s, u"disconnectKey"_s, m_keyForm);
        QObject::connect(disconnect, &StyledButton::clicked, this, [this] { m_state.ai().disconnectAnthropic(); });
        keyRow->addWidget(disconnect);
        column->addLayout(keyRow);
        auto *notRemembered = themedLabel(
            u"Este ordenador no tiene un llavero que funcione: Tavorn usará la clave hasta que lo cierres, "
            u"pero no la recordará."_s,
            12, QFont::Normal, Theme::textMuted, m_keyForm);
        notRemembered->setObjectName(u"keyNotRemembered"_s);
        notRemembered->setTextFormat(Qt::PlainText);
        notRemembered->setWordWrap(true);
        column->addWidget(notRemembered);
        auto *capRow = new QHBoxLayout;
        capRow->addWidget(themedLabel(u"Tope mensual"_s, 0, QFont::Normal, Theme::textMuted, m_keyForm));
        capRow->addWidget(new MonthlyCapField(m_state, m_keyForm), 1);
        column->addLayout(capRow);
        m_keySlot->addWidget(m_keyForm);
        m_keyForm->show();
    }
    // Changes in spending or cap only rewrite this text. Rebuilding the form instead would replace
    // the cap field, possibly while it is in use.
    line->setText(AISettingsModel::keyLine(*hint, ai.monthSpent(), ai.monthlyCap()));
    // This lookup isn't checked for null: the label is created in the same branch as "keyLine", so
    // one exists whenever the other does. Keep the two together and their names unchanged.
    m_keyForm->findChild<QLabel *>(u"keyNotRemembered"_s)->setVisible(ai.anthropicKeyNotRemembered());
}

QWidget *AISettingsSheet::footer()
{
    auto *footer = new SheetFooter(u"Solo leo tu código y escribo en Tavorn; nunca cambio tus archivos."_s, this);
    auto *close = quiet(u"Cerrar"_s, u"Cerrar"_s, u"closeAISettings"_s, footer);
    // Dismissing saves nothing, because each switch and the folder choice pass their value on as
    // soon as they change.
    connect(close, &StyledButton::clicked, this, [this] { dismissSheet(this); });
    footer->addButton(close);
    return footer;
}

} // namespace tavorn
