/*
 * Draws a sheet of three steps (connect an AI, copy or open the request, watch pages arrive) from
 * the state of a DocumentWithAIModel. The constructor builds the lasting parts once, and a change
 * in the model comes back through m_redraw to refresh(), which copies the model's state into the
 * widgets. The contents of steps 1 and 3 are replaced when a stored "shape" differs from the new
 * one; the rest is updated in place. Clicks go to the model, or ask for the sheet to close, so no
 * handler here draws its own result. Steps are reached by position in m_steps: 0 connects, 1 asks,
 * 2 shows arrivals.
 */
#include "agents/DocumentWithAISheet.h"

#include "agents/AccessTokenAgent.h"
#include "agents/AgentPicker.h"
#include "agents/AgentSetupInstructions.h"
#include "agents/ArrivedRow.h"
#include "agents/DocumentStep.h"
#include "agents/DocumentWithAIModel.h"
#include "agents/OptionChip.h"
#include "app/AppState.h"
#include "app/StateTask.h"
#include "pages/ListText.h"
#include "platform/PostedCall.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Entrance.h"
#include "ui/style/Hairline.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/SheetHeader.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Passed to the model's copy() and compared with its copied(), which holds one key at a time:
// copying the request takes the tick off the clone command, and the other way round. promptKey
// also decides when refresh() scrolls to step 3.
const QString promptKey = u"prompt"_s;
const QString cloneKey = u"clone"_s;

// The connect step's content is made anew only when its kind, the chosen
// AI or the access made here changes; the rest is updated in place.
enum class ConnectKind { loading, connected, choice };

} // namespace

// What the connect step was last built from. refreshConnect() fills the fields after `kind` for a
// choice alone, so that a change of AI while loading or connected compares equal and leaves the
// content standing.
struct DocumentWithAISheet::ConnectShape
{
    ConnectKind kind;
    QString agentRaw;
    // The id tells one access from the next: a new access for the same AI still rebuilds the setup
    // steps, which are given the endpoint once, when they are made.
    std::optional<QUuid> created;
    bool instructions = false;
    // Compares every field, so one added here takes part in the decision to rebuild without
    // further code.
    bool operator==(const ConnectShape &) const = default;
};

// What the arrival step was last built from. `pages` holds the listed rows, `fresh` runs parallel
// to it by index, and `summary` covers the pages beyond the list too.
struct DocumentWithAISheet::ArrivalShape
{
    QList<PageSummary> pages;
    QList<bool> fresh;
    QString summary;
    bool operator==(const ArrivalShape &) const = default;
};

// The closing refresh() writes to the title, steps, error line and footer without checking them,
// so they must be built before it. m_redraw must exist by then as well, since refresh() uses it
// first.
DocumentWithAISheet::DocumentWithAISheet(AppState &state, UserDefaults &defaults, bool allowLoopbackHttp,
                                         QWidget *parent)
    : ScrollingSheet(QSize(640, 720), 28, 22, parent),
      m_state(state),
      m_model(new DocumentWithAIModel(state, defaults, allowLoopbackHttp, this)),
      m_redraw(std::make_unique<PostedCall>(this, [this] { refresh(); }))
{
    followTheme(this, [this] { setFont(Theme::font(13)); });
    QWidget *content = bodyWidget();
    QVBoxLayout *items = body();
    items->addWidget(makeHeader());
    // The order here fixes the indexes used on m_steps in the rest of the code; a step put in
    // between would shift them.
    const QString titles[] = {u"Conecta tu IA"_s, u"Pídele que documente"_s, u"Mira cómo llega"_s};
    for (int number = 1; number <= 3; ++number) {
        // Puts a divider before steps 2 and 3 and none above the first.
        if (number > 1)
            items->addWidget(makeDivider());
        auto *step = new DocumentStep(number, titles[number - 1], content);
        m_steps.append(step);
        items->addWidget(step);
    }
    // Step 2 gets its content once, here. Steps 1 and 3 get theirs from the first refresh(), which
    // finds no stored shape for either.
    m_steps[1]->setContent(makeAsk());

    // The symbol and the message share this row so that refresh() can hide both through m_error's
    // parent. The label has to remain a direct child of the row for that.
    auto *errorRow = new QWidget(content);
    auto *errorLine = Box::row(errorRow, 6);
    errorLine->addWidget(new SymbolView(u"exclamationmark.triangle"_s, 12, Theme::accent, errorRow), 0, Qt::AlignTop);
    m_error = wrappedLabel(QString(), 12, QFont::Normal, Theme::accent, errorRow);
    m_error->setObjectName(u"error"_s);
    errorLine->addWidget(m_error, 1);
    items->addWidget(errorRow);
    items->addStretch(1);
    setFooter(makeFooter());

    // One animation serves every scroll; scrollToArrivals() sets its start and end just before it
    // runs.
    m_scrolling = new QVariantAnimation(this);
    m_scrolling->setDuration(350);
    m_scrolling->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_scrolling, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { scrollArea()->verticalScrollBar()->setValue(value.toInt()); });

    // Works while the focus is on the sheet or on something inside it. Like the close button it
    // emits closeRequested and leaves the closing to whoever listens.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &DocumentWithAISheet::closeRequested);

    // Changes in the model are drawn through m_redraw, while the first drawing is made directly so
    // that the widgets have their texts when the constructor ends.
    connect(m_model, &DocumentWithAIModel::changed, this, [this] { m_redraw->post(); });
    refresh();
}

// Defined here because the header only declares ConnectShape, ArrivalShape and PostedCall, and a
// unique_ptr needs the complete type to destroy what it holds.
DocumentWithAISheet::~DocumentWithAISheet() = default;

// A plain function that hands on the model's task, not a coroutine: the watch has been started by
// the time the call returns, whether or not the caller awaits the loading.
QCoro::Task<void> DocumentWithAISheet::start()
{
    m_model->startWatching();
    return m_model->start();
}

QWidget *DocumentWithAISheet::makeHeader()
{
    auto *header = new SheetHeader(
        u"sparkles"_s, m_model->title(),
        u"Tu agente de IA lee el código del proyecto y escribe aquí la documentación: una visión general y, por "
        "áreas, guías, specs y decisiones. Usa tu propia suscripción, sin coste en Tavorn."_s);
    // Kept because the title comes from the model and refresh() sets it again; the text under it
    // is fixed.
    m_title = header->title();
    m_title->setObjectName(u"title"_s);
    return header;
}

QWidget *DocumentWithAISheet::makeDivider()
{
    // Set in to where the step titles start.
    auto *holder = new QWidget;
    auto *row = Box::row(holder, Box::styleSpacing, {40, 0, 0, 0});
    row->addWidget(new Hairline(holder));
    return holder;
}

// --- Connect step

QWidget *DocumentWithAISheet::makeConnectContent()
{
    // Cleared before the new content is made, so that a pointer is set only if the present kind
    // has that widget. refreshConnect() and agentSegments() rely on null to skip the others.
    // m_connectShape must already hold the new shape, as the switch reads it.
    m_picker = nullptr;
    m_create = nullptr;
    m_explanation = nullptr;
    m_instructions = nullptr;
    m_waitingForUse = nullptr;
    m_reconnect = nullptr;
    m_connectedTitle = nullptr;
    m_lastUse = nullptr;
    switch (m_connectShape->kind) {
    case ConnectKind::loading: {
        auto *box = new QWidget;
        auto *row = Box::row(box);
        row->addWidget(new Spinner(16, box));
        row->addStretch(1);
        return box;
    }
    case ConnectKind::connected:
        return makeConnected();
    case ConnectKind::choice:
        return makeChoice(m_connectShape->instructions);
    }
    // Each kind returns above. A new ConnectKind needs its own case, because reaching this point
    // is undefined behaviour.
    Q_UNREACHABLE();
    return nullptr;
}

// The two labels start empty and refreshConnect() fills them in the same pass that builds this.
// The button just tells the model; this content gives way when a later redraw finds connectDone()
// false.
QWidget *DocumentWithAISheet::makeConnected()
{
    auto *box = new QWidget;
    auto *row = Box::row(box, 10);
    row->addWidget(new SymbolView(u"checkmark.circle.fill"_s, 15, Theme::green, box), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_connectedTitle = themedLabel(QString(), 13, QFont::Normal, Theme::textBody, box);
    m_connectedTitle->setObjectName(u"connected"_s);
    texts->addWidget(m_connectedTitle);
    m_lastUse = themedLabel(QString(), 11, QFont::Normal, Theme::textFaint, box);
    texts->addWidget(m_lastUse);
    row->addLayout(texts, 1);
    m_reconnect = new StyledButton(LinkButtonStyle(), u"Conectar otra IA"_s, box);
    m_reconnect->setToolTip(u"Crear otro acceso, por ejemplo para usar Cursor en vez de Claude"_s);
    // Captures the button by value, not through the member, which is cleared when the step is
    // built again.
    followTheme(m_reconnect, [button = m_reconnect] {
        button->setFont(Theme::font(12));
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, Theme::color(Theme::textMuted));
        button->setPalette(palette);
    });
    connect(m_reconnect, &StyledButton::clicked, m_model, &DocumentWithAIModel::reconnect);
    row->addWidget(m_reconnect, 0, Qt::AlignVCenter);
    return box;
}

// Has two forms under the same picker: the setup steps with a note that their first use is
// awaited, or an explanation with the button that creates the access. Each sets its own pair of
// members and leaves the other pair null.
QWidget *DocumentWithAISheet::makeChoice(bool withInstructions)
{
    auto *box = new QWidget;
    auto *column = Box::column(box, 12);

    m_picker = new AgentPicker(u"Agente"_s, box);
    // Picking another AI changes agentRaw in the shape, so the next redraw replaces this content,
    // picker included, and then marks the choice on the new picker.
    connect(m_picker, &AgentPicker::picked, m_model, &DocumentWithAIModel::setAgentRaw);
    column->addWidget(m_picker, 0, Qt::AlignLeft);

    const std::optional<AgentEndpoint> endpoint = m_model->setupEndpoint();
    // The endpoint is asked for again and checked beside the flag because it is dereferenced
    // below. Without one the create form is shown.
    if (withInstructions && endpoint) {
        // The callback binds the AppState itself and not the sheet, so it doesn't go through
        // `this` when a link is opened.
        m_instructions = new AgentSetupInstructions(
            m_model->agent(), *endpoint, [&state = m_state](const QUrl &url) { state.openURL(url); }, box);
        column->addWidget(m_instructions);
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new Spinner(12, box));
        m_waitingForUse = themedLabel(QString(), 11, QFont::Normal, Theme::textFaint, box);
        row->addWidget(m_waitingForUse, 1);
        column->addLayout(row);
        return box;
    }
    m_explanation = wrappedLabel(QString(), 13, QFont::Normal, Theme::textMuted, box);
    column->addWidget(m_explanation);
    auto *row = new QHBoxLayout;
    m_create = new StyledButton(QuietButtonStyle(true), QString(), box);
    connect(m_create, &StyledButton::clicked, m_model, &DocumentWithAIModel::createAccess);
    row->addWidget(m_create);
    row->addStretch(1);
    column->addLayout(row);
    return box;
}

// Empty while the accesses load and when one is connected, as there is no picker then.
QList<StyledButton *> DocumentWithAISheet::agentSegments() const
{
    return m_picker ? m_picker->segments() : QList<StyledButton *>();
}

// First decides whether the step has to be rebuilt, then writes the texts that may change on any
// redraw. Making an access, for example, takes the shape from {choice, agent, no id, false} to
// {choice, agent, id, true} once its endpoint is fit, and the create button gives way to the setup
// steps.
void DocumentWithAISheet::refreshConnect()
{
    ConnectShape shape{ConnectKind::choice, {}, {}, false};
    // Loading is tested first, so neither a connection nor a choice is shown before the accesses
    // have been read.
    if (!m_model->loaded()) {
        shape.kind = ConnectKind::loading;
    } else if (m_model->connectDone()) {
        shape.kind = ConnectKind::connected;
    } else {
        shape.agentRaw = m_model->agentRaw();
        if (m_model->created())
            shape.created = m_model->created()->id;
        shape.instructions = m_model->setupEndpoint().has_value();
    }
    // There is no stored shape on the first call, which therefore builds. The shape is stored
    // before makeConnectContent(), which reads it.
    if (!m_connectShape || *m_connectShape != shape) {
        m_connectShape = std::make_unique<ConnectShape>(shape);
        m_steps[0]->setContent(makeConnectContent());
    }

    const QString word = m_model->agent().inSentence();
    if (m_connectedTitle) {
        const std::optional<AccessToken> connected = m_model->connected();
        m_connectedTitle->setText(connected ? u"Conectado con "_s + AccessTokenAgent::agentName(*connected)
                                            : QString());
        // Worked out against the clock at each redraw, so the words move on when a redraw comes
        // and not by themselves. The label is hidden when there is no last use to tell.
        const std::optional<QString> lastUse = m_model->lastUse(m_state.clock().now());
        m_lastUse->setText(lastUse.value_or(QString()));
        m_lastUse->setVisible(lastUse.has_value());
    }
    if (m_picker)
        m_picker->setChosen(m_model->agentRaw());
    if (m_waitingForUse)
        m_waitingForUse->setText(u"Se marcará como conectado en cuanto %1 use Tavorn."_s.arg(word));
    // makeChoice() sets m_create together with m_explanation, so this one check covers both.
    if (m_explanation) {
        m_explanation->setText(u"Tavorn crea un acceso solo para esto: %1 podrá leer y escribir páginas de tus "
                               "productos, nunca borrarlas. Lo que escriba sale marcado «Escrito con IA» y lo que "
                               "cambie queda en el historial de cada página."_s.arg(word));
        // working() is not part of the shape: the button changes its words and is disabled in
        // place. If the work ends without an access, the same button can be pressed again.
        m_create->setText(m_model->working() ? u"Creando…"_s : u"Crear acceso para "_s + word);
        m_create->setToolTip(u"Crear un acceso de lectura y escritura a Tavorn para "_s + word);
        m_create->setEnabled(!m_model->working());
    }
}

// --- Ask step

QWidget *DocumentWithAISheet::makeAsk()
{
    // Built once with empty texts. refreshAsk() fills them and shows or hides the parts that
    // depend on the product or on the chosen AI.
    auto *box = new QWidget;
    auto *column = Box::column(box, 12);

    m_hint = wrappedLabel(QString(), 13, QFont::Normal, Theme::textMuted, box);
    m_hint->setObjectName(u"hint"_s);
    column->addWidget(m_hint);

    m_cloneRow = new QWidget(box);
    auto *cloneLine = Box::row(m_cloneRow, 6);
    cloneLine->addWidget(
        themedLabel(u"¿No lo tienes en este ordenador?"_s, 11, QFont::Normal, Theme::textFaint, m_cloneRow));
    auto *chipBox = new RoundedBox(Theme::window, 1, Theme::border, 0, 4, m_cloneRow);
    auto *chipLayout = Box::row(chipBox);
    m_clone = new StyledButton(LinkButtonStyle(), QString(), chipBox);
    m_clone->setToolTip(u"Copiar el comando para bajar el repositorio"_s);
    auto *chipRow = Box::row(m_clone, 5, {6, 2, 6, 2});
    // refreshAsk() finds this text and the symbol after it by object name and uses them without a
    // check, so the names have to match in both places.
    auto *command = new ListText(QString(), {.size = 11, .color = Theme::textMuted, .monospaced = true}, m_clone);
    command->setObjectName(u"command"_s);
    chipRow->addWidget(command, 1);
    auto *mark = new SymbolView(u"doc.on.doc"_s, 9, Theme::textFaint, m_clone);
    mark->setObjectName(u"mark"_s);
    chipRow->addWidget(mark);
    chipLayout->addWidget(m_clone);
    // Reads the command at the click, so what is copied is the model's present one and not the one
    // from when the chip was built.
    connect(m_clone, &StyledButton::clicked, m_model, [this] {
        if (const std::optional<QString> text = m_model->cloneCommand())
            m_model->copy(*text, cloneKey);
    });
    cloneLine->addWidget(chipBox, 1);
    cloneLine->addStretch(0);
    column->addWidget(m_cloneRow);

    // The label sits over the chips: beside them the row is wider than the
    // sheet in this system's font.
    auto *optionsColumn = new QVBoxLayout;
    optionsColumn->setSpacing(6);
    optionsColumn->addWidget(themedLabel(u"Que escriba:"_s, 12, QFont::Normal, Theme::textFaint, box));
    auto *options = new QHBoxLayout;
    options->setSpacing(6);
    // The order has to match the `on` array in refreshAsk(), which sets the chips by index: specs,
    // guides, decisions.
    const std::pair<QString, void (DocumentWithAIModel::*)(bool)> chips[] = {
        {u"Specs de lo que ya existe"_s, &DocumentWithAIModel::setIncludeSpecs},
        {u"Guías de ayuda"_s, &DocumentWithAIModel::setIncludeGuides},
        {u"Decisiones técnicas"_s, &DocumentWithAIModel::setIncludeDecisions},
    };
    for (const auto &[title, setter] : chips) {
        auto *chip = new OptionChip(title, box);
        connect(chip, &OptionChip::flipped, m_model, setter);
        options->addWidget(chip);
        m_chips.append(chip);
    }
    options->addStretch(1);
    optionsColumn->addLayout(options);
    column->addLayout(optionsColumn);

    auto *requestBox = new RoundedBox(Theme::window, 1, Theme::border, 1, 8, box);
    // A fixed height keeps step 3 from moving as the request grows or shrinks with the chips; a
    // longer text scrolls inside.
    requestBox->setFixedHeight(150);
    auto *requestLayout = Box::column(requestBox, Box::styleSpacing, {1, 1, 1, 1});
    auto *requestScroll = new QScrollArea(requestBox);
    // Lets the label take the viewport's width, so the request wraps there and grows downwards.
    // With the vertical bar permanently on, that width doesn't depend on the text's length.
    requestScroll->setWidgetResizable(true);
    requestScroll->setFrameShape(QFrame::NoFrame);
    requestScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    requestScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    requestScroll->viewport()->setAutoFillBackground(false);
    // Made without a parent, since the scroll area takes ownership in setWidget().
    m_request = wrappedLabel(QString(), 12, QFont::Normal, Theme::textBody);
    m_request->setObjectName(u"request"_s);
    m_request->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_request->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_request->setContentsMargins(12, 12, 12, 12);
    m_request->setAutoFillBackground(false);
    requestScroll->setWidget(m_request);
    requestLayout->addWidget(requestScroll);
    column->addWidget(requestBox);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    m_copyPrompt = new StyledButton(QuietButtonStyle(true), QString(), box);
    m_copyPrompt->setToolTip(u"Copiar la petición para pegarla en tu agente"_s);
    // Asks the model for the request at the click, so it carries the choices as they are then.
    connect(m_copyPrompt, &StyledButton::clicked, m_model, [this] { m_model->copy(m_model->prompt(), promptKey); });
    actions->addWidget(m_copyPrompt);
    m_openClaude = new StyledButton(QuietButtonStyle(false), u"Abrir Claude con la petición"_s, box);
    m_openClaude->setToolTip(u"Abre una conversación nueva en Claude con la petición ya escrita"_s);
    connect(m_openClaude, &StyledButton::clicked, m_model, &DocumentWithAIModel::openInClaude);
    actions->addWidget(m_openClaude);
    m_openClaudeCode = new StyledButton(QuietButtonStyle(false), u"Abrir Claude Code con la petición"_s, box);
    m_openClaudeCode->setToolTip(
        u"Abre Claude Code en una terminal, en la carpeta del código, con la petición ya escrita"_s);
    connect(m_openClaudeCode, &StyledButton::clicked, m_model, &DocumentWithAIModel::openInClaudeCode);
    actions->addWidget(m_openClaudeCode);
    m_slashHint
        = themedLabel(u"o escribe /mcp__tavorn__documentar en Claude Code"_s, 11, QFont::Normal, Theme::textFaint, box);
    // Selectable, so that the command can be copied by hand; it has no copy button.
    m_slashHint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    actions->addStretch(1);
    column->addLayout(actions);
    // Under the buttons: beside them it would not fit.
    column->addWidget(m_slashHint);
    return box;
}

// Reads the label and not the model, so it gives the text as last drawn, which can trail the model
// until the next redraw.
QString DocumentWithAISheet::requestText() const
{
    return m_request->text();
}

void DocumentWithAISheet::refreshAsk()
{
    m_hint->setText(m_model->openHint());
    const std::optional<QString> clone = m_model->cloneCommand();
    // Hides the question along with the chip when there is no command to offer.
    m_cloneRow->setVisible(clone.has_value());
    m_clone->findChild<ListText *>(u"command"_s)->setText(clone.value_or(QString()));
    // An empty copied() equals neither key, so nothing is ticked until something has been copied.
    const bool cloneCopied = m_model->copied() == cloneKey;
    auto *mark = m_clone->findChild<SymbolView *>(u"mark"_s);
    mark->setName(cloneCopied ? u"checkmark"_s : u"doc.on.doc"_s);
    mark->setTint(Tint::pair(cloneCopied ? Theme::green : Theme::textFaint));

    const DocumentRequest::Choices choices = m_model->choices();
    // One entry for each chip, in the order makeAsk() creates them. A fourth chip needs a fourth
    // entry, as the loop runs over the chips.
    const bool on[] = {choices.specs, choices.guides, choices.decisions};
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setOn(on[i]);
    const QString prompt = m_model->prompt();
    // Replaced only when it differs, so a redraw for another reason, such as an arriving page,
    // leaves the text as it is while someone reads or selects it.
    if (m_request->text() != prompt)
        m_request->setText(prompt);

    const bool promptCopied = m_model->copied() == promptKey;
    m_copyPrompt->setText(promptCopied ? u"Petición copiada"_s : u"Copiar petición"_s);
    m_copyPrompt->setSymbol(promptCopied ? u"checkmark"_s : u"doc.on.doc"_s);
    const DocumentingAgent agent = m_model->agent();
    m_openClaude->setVisible(m_model->claudeChatLink().has_value());
    m_openClaudeCode->setVisible(agent == DocumentingAgent::claudeCode);
    m_slashHint->setVisible(agent == DocumentingAgent::claudeCode);
}

// --- Arrival step

QWidget *DocumentWithAISheet::makeArrivals(const QList<PageSummary> &arrived, const QSet<QUuid> &entering)
{
    // Takes the full list but makes rows for the first listedArrivals. With 45 pages there are 40
    // rows, and the summary above them counts 45.
    auto *box = new QWidget;
    if (arrived.isEmpty()) {
        auto *row = Box::row(box, 8);
        row->addWidget(new Spinner(16, box), 0, Qt::AlignVCenter);
        row->addWidget(wrappedLabel(u"Esperando a tu agente… Las páginas aparecerán aquí a medida que las escriba."_s,
                                    13, QFont::Normal, Theme::textMuted, box),
                       1);
        return box;
    }
    auto *column = Box::column(box, 8);
    auto *summary = themedLabel(m_model->arrivalSummary(arrived), 12, QFont::Normal, Theme::textFaint, box);
    summary->setObjectName(u"summary"_s);
    column->addWidget(summary);
    auto *list = new RoundedBox(Theme::window, 1, Theme::border, 1, 8, box);
    auto *rows = Box::column(list, 0, {1, 1, 1, 1});
    for (const PageSummary &page : arrived.mid(0, DocumentWithAIModel::listedArrivals)) {
        // Copied into the callback because the row outlives the loop and the list that `page`
        // refers to.
        const QUuid id = page.id;
        auto *row = new ArrivedRow(
            page, m_model->isNew(page), [this, id] { open(id); }, list);
        rows->addWidget(row);
        if (entering.contains(id))
            Entrance::fadeInFromTop(row, entranceMilliseconds);
    }
    column->addWidget(list);
    return box;
}

void DocumentWithAISheet::refreshArrivals(const QList<PageSummary> &arrived)
{
    ArrivalShape shape;
    shape.pages = arrived.mid(0, DocumentWithAIModel::listedArrivals);
    for (const PageSummary &page : std::as_const(shape.pages))
        shape.fresh.append(m_model->isNew(page));
    // The summary counts beyond the listed rows.
    shape.summary = m_model->arrivalSummary(arrived);
    // Without this, each redraw, even one for a copied text, would make all the rows again.
    if (m_arrivalShape && *m_arrivalShape == shape)
        return;
    // Rows that were not listed before come in; none do as the sheet opens.
    QSet<QUuid> entering;
    // The listed ids less those listed before. If A and B were shown and now C, A and B are, only
    // C fades in. A page edited again moves up without fading, while one that had dropped out of
    // the list and returns counts as entering. With no earlier shape the set stays empty.
    if (m_arrivalShape) {
        for (const PageSummary &page : std::as_const(shape.pages))
            entering.insert(page.id);
        for (const PageSummary &page : std::as_const(m_arrivalShape->pages))
            entering.remove(page.id);
    }
    // `shape` is moved from here on, so what follows works from `arrived` and `entering`.
    m_arrivalShape = std::make_unique<ArrivalShape>(std::move(shape));
    m_arrivals = makeArrivals(arrived, entering);
    m_steps[2]->setContent(m_arrivals);
}

// Searches below the step's content at any depth, since the rows sit inside the rounded box. The
// waiting content has none, so the list is empty then.
QList<ArrivedRow *> DocumentWithAISheet::arrivedRows() const
{
    return m_arrivals ? m_arrivals->findChildren<ArrivedRow *>() : QList<ArrivedRow *>();
}

// --- Footer

QWidget *DocumentWithAISheet::makeFooter()
{
    auto *footer = new QWidget(this);
    footer->setFixedHeight(56);
    auto *row = Box::row(footer, 10, {28, 0, 28, 0});
    m_footerSymbol = new SymbolView(u"lock"_s, 11, Theme::textFaint, footer);
    row->addWidget(m_footerSymbol);
    // Left without font or colour, because refreshFooter() sets both: they differ between the
    // notice about the code and the counts.
    m_footerText = new QLabel(footer);
    m_footerText->setTextFormat(Qt::PlainText);
    m_footerText->setObjectName(u"footer"_s);
    row->addWidget(m_footerText);
    row->addStretch(1);
    m_documentation = new StyledButton(QuietButtonStyle(true), u"Ver la documentación"_s, footer);
    m_documentation->setToolTip(u"Cerrar y abrir lo que ha escrito el agente"_s);
    connect(m_documentation, &StyledButton::clicked, this, &DocumentWithAISheet::openDocumentation);
    row->addWidget(m_documentation);
    auto *close = new StyledButton(QuietButtonStyle(false), u"Cerrar"_s, footer);
    close->setObjectName(u"close"_s);
    close->setToolTip(u"Cerrar. El agente puede seguir escribiendo: las páginas llegarán igual"_s);
    connect(close, &StyledButton::clicked, this, &DocumentWithAISheet::closeRequested);
    row->addWidget(close);
    return footer;
}

// Shows a fixed notice until a page has arrived, then the same counts as step 3 along with the
// button that opens the documentation.
void DocumentWithAISheet::refreshFooter(const QList<PageSummary> &arrived)
{
    const bool any = !arrived.isEmpty();
    m_footerSymbol->setName(any ? u"checkmark.circle.fill"_s : u"lock"_s);
    m_footerSymbol->setTint(Tint::pair(any ? Theme::green : Theme::textFaint));
    const QString text = any ? m_model->arrivalSummary(arrived)
                             : u"Tu código lo lee tu agente; a Tavorn solo llegan las páginas que escribe."_s;
    // New counts fade in over the old ones.
    if (any && text != m_footerText->text())
        Entrance::fadeIn(m_footerText, footerChangeMilliseconds);
    // Has to follow the comparison above, which needs the old text to tell whether the counts
    // changed. The first arrival fades too, since its counts replace the notice.
    m_footerText->setText(text);
    m_footerText->setFont(any ? Theme::font(12, QFont::Medium) : Theme::font(11));
    setLabelColor(m_footerText, any ? Theme::green : Theme::textFaint);
    m_documentation->setVisible(any);
}

QString DocumentWithAISheet::footerText() const
{
    return m_footerText->text();
}

// --- Redraw

void DocumentWithAISheet::refresh()
{
    m_redraw->done();
    // Asked for once and handed to both the list and the footer, so the two agree within a redraw.
    const QList<PageSummary> arrived = m_model->arrived();
    m_title->setText(m_model->title());
    refreshConnect();
    refreshAsk();
    refreshArrivals(arrived);
    refreshFooter(arrived);

    const bool canAsk = m_model->canAsk();
    // Step 1 is not given an active state here, since it comes first; the other two wait for
    // canAsk().
    m_steps[0]->setDone(m_model->connectDone());
    m_steps[1]->setDone(m_model->askDone());
    m_steps[1]->setActive(canAsk);
    m_steps[2]->setActive(canAsk);

    const std::optional<QString> &error = m_model->error();
    // The parent is the row made in the constructor, so the warning symbol goes away with the
    // message.
    m_error->parentWidget()->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));

    // Step 3 comes into view when the request is copied and when the first
    // page arrives, never when the sheet opens.
    const bool promptCopied = m_model->copied() == promptKey && m_shownCopied != promptKey;
    // Both tests look for a change since the last redraw, not for a state. Copying the request
    // twice in a row scrolls once; copying the clone command in between, with a redraw for it,
    // lets the next copy scroll again.
    const bool firstArrival = !arrived.isEmpty() && !m_hadArrivals;
    // Updated after both comparisons, which need the previous values.
    m_shownCopied = m_model->copied();
    m_hadArrivals = !arrived.isEmpty();
    // The scroll is queued so that it runs after this redraw has returned. Step 3 may have just
    // been given new content, and its position and the bar's range are read once the event loop is
    // back in control.
    if (promptCopied || firstArrival)
        QMetaObject::invokeMethod(this, &DocumentWithAISheet::scrollToArrivals, Qt::QueuedConnection);
}

void DocumentWithAISheet::scrollToArrivals()
{
    QScrollBar *bar = scrollArea()->verticalScrollBar();
    // Held to what the bar can reach. With the step at 900 and a maximum of 620 the target is 620;
    // with the step at 400 it is 400, which brings its top to the top of the view.
    const int target = std::min(m_steps[2]->y(), bar->maximum());
    // A scroll under way is stopped and the new one starts from where the bar stands, so the view
    // doesn't jump.
    m_scrolling->stop();
    m_scrolling->setStartValue(bar->value());
    m_scrolling->setEndValue(std::max(0, target));
    m_scrolling->start();
}

void DocumentWithAISheet::open(const QUuid &pageID)
{
    AppState &state = m_state;
    Q_EMIT closeRequested();
    startStateTask(state, state.open(pageID));
}

void DocumentWithAISheet::openDocumentation()
{
    // The target and the state are taken into locals before the signal, because whoever answers
    // closeRequested may do away with the sheet, and its members can't be counted on afterwards.
    const std::optional<QUuid> target = m_model->documentationTarget();
    AppState &state = m_state;
    Q_EMIT closeRequested();
    // With nothing to open, the button just closes the sheet.
    if (target)
        startStateTask(state, state.open(*target));
}

} // namespace tavorn
