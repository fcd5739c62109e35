/*
 * Offers the ways to begin with a product: documenting it from GitHub or from a local folder,
 * being interviewed about an idea, or skipping all of that. The first three need Claude to be
 * ready, so their clicks pass through runNeedingEngine(), which either acts at once or keeps the
 * action and opens a sheet that runs it later. Skipping needs no engine. The widgets are built
 * once, and refresh() then derives their texts, visibility and enabled state from AIState whenever
 * one of its connected signals fires.
 */
#include "start/StartChoice.h"

#include "ai/AIState.h"
#include "ai/PMJobRow.h"
#include "ai/RepoFolderPanel.h"
#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "app/StateTask.h"
#include "platform/DetachedTask.h"
#include "pm/PMState.h"
#include "start/EngineLine.h"
#include "start/EngineNeededSheet.h"
#include "start/EngineReadiness.h"
#include "start/ProjectState.h"
#include "start/StartDocumenting.h"
#include "start/StartWidgets.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WrappedText.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString connectHelp = u"Instala Claude Code si falta y abre el inicio de sesión de Claude"_s;

// While connecting, the button shows the progress text that claudeConnecting() holds. Otherwise it
// offers just the login if Claude Code is installed, or the whole connection if it isn't.
QString connectTitle(const AIState &ai)
{
    if (ai.claudeConnecting())
        return *ai.claudeConnecting();
    return EngineReadiness::installed(ai.claudeStatus()) ? u"Entrar con Claude"_s : u"Conectar con Claude"_s;
}

// The connect block's second line and whether it is the error.
std::pair<QString, bool> connectLine(const AIState &ai)
{
    // The error is tested first, so it hides any progress text for as long as it is set.
    if (ai.claudeConnectError())
        return {*ai.claudeConnectError(), true};
    if (EngineReadiness::installing(ai.claudeConnecting())) {
        // The count is shown once there is one: 120 gives "Instalando Claude Code: 120 de unos 320
        // MB…". Before that the general installing text stands in.
        if (ai.claudeDownloadedMB())
            return {u"Instalando Claude Code: %1 de unos 320 MB…"_s.arg(*ai.claudeDownloadedMB()), false};
        return {EngineReadiness::installingText, false};
    }
    return {u"Pienso con tu Claude Code y tu suscripción (Pro o Max). Se instala solo y entras en %1."_s.arg(
                EngineReadiness::claudeWebHost),
            false};
}

bool jobRunning(const AIState &ai)
{
    return ai.pmJob() && ai.pmJob()->running;
}

} // namespace

// Builds the column in a fixed order: connect block, choice card, folder link, engine line.
// refresh() inserts the job row by index and relies on that order. `onSkip` may be empty.
StartChoice::StartChoice(AppState &state, const Product &product, Action onSkip, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_product(product),
      m_onSkip(std::move(onSkip)),
      m_chooseFolder(&RepoFolderPanel::choose),
      m_column(new QVBoxLayout(this))
{
    setObjectName(u"startChoice"_s);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
    m_connectBlock = connectBlock();
    m_column->addWidget(m_connectBlock);
    m_column->addWidget(choiceCard());
    auto *folder
        = StartWidgets::linkButton(u"¿No está en GitHub? Elige una carpeta"_s,
                                   u"Documenta desde una carpeta de este ordenador"_s, Theme::textFaint, 12, this);
    folder->setObjectName(u"choiceFolder"_s);
    connect(folder, &QAbstractButton::clicked, this, [this] { runNeedingEngine([this] { chooseFolder(); }); });
    m_column->addWidget(folder, 0, Qt::AlignLeft);
    m_engineLine = new EngineLine(state, this);
    m_column->addWidget(m_engineLine);

    AIState &ai = state.ai();
    // One slot serves all five signals, as refresh() works everything out again and doesn't need
    // to know what changed.
    for (const auto changed :
         {&AIState::claudeStatusChanged, &AIState::claudeConnectingChanged, &AIState::claudeConnectErrorChanged,
          &AIState::claudeDownloadedMBChanged, &AIState::pmJobChanged})
        connect(&ai, changed, this, &StartChoice::refresh);
    // Must come last: it touches the widgets made above, several of which were created without
    // text.
    refresh();
}

// Creates the block with an empty line and an untitled button, and stores the parts that change in
// members for refresh() to fill in.
QWidget *StartChoice::connectBlock()
{
    auto *face = new RoundedBox(Theme::accent, 0.08, Theme::accent, 0.35, 10, this);
    face->setObjectName(u"connectBlock"_s);
    auto *row = Box::row(face, 14, {16, 16, 16, 16});
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(wrappedLabel(u"Conecta tu Claude para empezar"_s, 13, QFont::DemiBold, Theme::textStrong, face));
    m_connectLine = StartWidgets::paragraph(QString(), 13, Theme::textMuted, face);
    m_connectLine->setObjectName(u"connectLine"_s);
    texts->addWidget(m_connectLine);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    m_spinner = new Spinner(14, face);
    row->addWidget(m_spinner);
    m_connect = new StyledButton(AccentButtonStyle(), QString(), face);
    m_connect->setObjectName(u"connectClaude"_s);
    m_connect->setToolTip(connectHelp);
    connect(m_connect, &QAbstractButton::clicked, this, [this] {
        // Taken before the sheet opens, so that starting the connection afterwards reads no member
        // of this view. The task is started on AIState rather than on this widget.
        AppState &state = m_state;
        askForEngine();
        startDetached(&state.ai(), state.ai().connectClaude(), logFailure(u"Claude Code no se pudo conectar"_s));
    });
    row->addWidget(m_connect, 0, Qt::AlignVCenter);
    return face;
}

QWidget *StartChoice::choiceCard()
{
    auto *face = new RoundedBox(Theme::raised, 0.55, Theme::border, 1, 10, this);
    face->setObjectName(u"choiceCard"_s);
    auto *row = Box::row(face, 12, {14, 14, 14, 14});
    row->addWidget(wrappedLabel(u"Tavorn puede documentar este producto desde su código o ayudarte con una idea."_s, 13,
                                QFont::Normal, Theme::textBody, face),
                   1);
    row->addSpacing(8);
    m_document = new StyledButton(QuietButtonStyle(true), u"Documentar desde el código"_s, face);
    m_document->setObjectName(u"documentFromCode"_s);
    // Set once from the product given to the constructor; refresh() doesn't touch it.
    m_document->setToolTip(m_product.githubRepo
                               ? u"Leo el código de %1 y escribo lo que ya existe"_s.arg(*m_product.githubRepo)
                               : u"Conecta su repo de GitHub y documento lo que ya existe"_s);
    connect(m_document, &QAbstractButton::clicked, this, [this] { runNeedingEngine([this] { documentFromCode(); }); });
    row->addWidget(m_document);
    m_idea = new StyledButton(QuietButtonStyle(false), u"Tengo una idea"_s, face);
    m_idea->setObjectName(u"interview"_s);
    m_idea->setToolTip(u"Tavorn te entrevista como un PM"_s);
    connect(m_idea, &QAbstractButton::clicked, this, [this] { runNeedingEngine([this] { interview(); }); });
    row->addWidget(m_idea);
    auto *close = StartWidgets::linkButton(QString(), u"No, escribo yo"_s, Theme::textFaint, 10, face);
    close->setObjectName(u"skipChoice"_s);
    close->setSymbol(u"xmark"_s);
    close->setSymbolSize(10);
    close->setAccessibleName(u"No, escribo yo"_s);
    // Captures its own copy of the callback instead of `this`, so the call doesn't go through a
    // member of a view that the callback might remove.
    connect(close, &QAbstractButton::clicked, this, [onSkip = m_onSkip] {
        if (onSkip)
            onSkip();
    });
    row->addWidget(close);
    return face;
}

// Brings every changing part in line with AIState. It can be called at any time after construction
// and as often as needed, since it sets states outright and never toggles them.
void StartChoice::refresh()
{
    const AIState &ai = m_state.ai();
    const bool ready = EngineReadiness::ready(ai.claudeStatus());
    m_connectBlock->setVisible(!ready);
    const auto [line, isError] = connectLine(ai);
    m_connectLine->setText(line);
    m_connectLine->setColor(isError ? Theme::red : Theme::textMuted);
    m_spinner->setVisible(ai.claudeConnecting().has_value());
    m_connect->setText(connectTitle(ai));
    m_connect->setAccessibleName(m_connect->text());
    // Disabled for as long as a connection is under way, so a second click can't start another.
    m_connect->setEnabled(!ai.claudeConnecting());
    // The title has just changed and with it possibly the button's width, so the layout is told to
    // measure it again.
    m_connect->updateGeometry();
    // While a PM job is running, for this product or another, neither of these two choices can be
    // started.
    m_document->setEnabled(!jobRunning(ai));
    m_idea->setEnabled(!jobRunning(ai));
    // The job row appears only for a job that is to be shown for this product. It is created the
    // first time that happens, then reused and hidden, so at most one exists.
    if (ai.pmJob() && ai.pmJob()->isShownFor(m_product.id)) {
        if (!m_jobRow) {
            m_jobRow = new PMJobRow(m_state, *ai.pmJob(), {}, this);
            // Index 3 follows the connect block (0), the card (1) and the folder link (2), which
            // puts the row just above the engine line. Hidden widgets keep their place, so the
            // index holds when the connect block isn't visible. Adding a widget higher up means
            // changing it.
            m_column->insertWidget(3, m_jobRow);
        }
        m_jobRow->setJob(*ai.pmJob());
        m_jobRow->show();
    } else if (m_jobRow) {
        m_jobRow->hide();
    }
    m_engineLine->setVisible(ready);
}

// Runs the action at once if the engine is ready, otherwise keeps it until the sheet reports. Only
// one action is kept: choosing the interview after documenting replaces the first choice.
void StartChoice::runNeedingEngine(Action action)
{
    if (EngineReadiness::ready(m_state.ai().claudeStatus())) {
        action();
        return;
    }
    m_pending = std::move(action);
    askForEngine();
}

void StartChoice::askForEngine()
{
    // With a sheet already open no second one is made. An action stored just before still runs,
    // because the open sheet's continuation reads m_pending only when it is called.
    if (m_sheet)
        return;
    QPointer<StartChoice> self(this);
    // The sheet reports after it has closed itself: each continuation works
    // on what it copied, and on this view only while it still exists.
    m_sheet = EngineNeededSheet::present(
        window(), m_state,
        [self] {
            if (!self)
                return;
            // Emptied before the action runs, so it can't run twice, and whatever the action
            // itself queues is not wiped afterwards. It may be empty, as the connect button opens
            // the sheet without storing an action.
            const Action pending = std::exchange(self->m_pending, {});
            if (pending)
                pending();
        },
        [self, onSkip = m_onSkip] {
            // Skipping from the sheet drops the waiting action. The callback is a copy, so it is
            // called even if this view has gone in the meantime.
            if (self)
                self->m_pending = {};
            if (onSkip)
                onSkip();
        });
}

void StartChoice::documentFromCode()
{
    StartDocumenting::fromGitHub(m_state);
}

void StartChoice::interview()
{
    // The flag that ProjectState::startsAsNewProduct() checks first. It is set before the
    // interview opens, so the product counts as started even if the interview is left unfinished.
    m_state.defaults().setValue(ProjectState::startedKey(m_product.id), true);
    m_state.sheets().setShowingInterview(true);
}

void StartChoice::chooseFolder()
{
    // The product's present folder is handed to the chooser. If no folder comes back, nothing is
    // started and nothing changes.
    const auto folder = m_chooseFolder(m_state.pm().repoFolder(m_product.id));
    if (folder)
        StartDocumenting::fromFolder(m_state, *folder);
}

} // namespace tavorn
