/*
 * Shows a product's insights, job state and analysis reports, and starts the work behind their
 * buttons. Signals from the app's state, a timer and the stored settings lead to refresh(), which
 * builds a fresh PMInsightsCardModel and compares it with the one on display. Just the blocks
 * whose part of the model differs are rebuilt: header, carousel and reports, with the job row
 * updated in place between the first two. The builders read m_shown, so it must be set before they
 * run. Moving through the carousel changes m_current, from which the next model works out the
 * position and the arrows. Leaving the screen stores the insights as seen.
 */
#include "pm/PMInsightsCard.h"

#include "ai/AIState.h"
#include "ai/PMJobRow.h"
#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "app/StateTask.h"
#include "platform/RepeatingRefresh.h"
#include "platform/UserDefaults.h"
#include "pm/InsightCard.h"
#include "pm/InsightCarousel.h"
#include "pm/PMState.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/Hairline.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/Popover.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/RowButtonStyle.h"
#include "ui/style/StatusDot.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WrappedText.h"
#include "workshop/BuildBriefs.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr ColorPair ideaBlue{0x7AA7FF, 0x3D6FD9};

// The button has no text, so the help string also serves as its accessible name.
StyledButton *symbolButton(const QString &symbol, const QString &help, ColorPair colour, QWidget *parent)
{
    auto *button = new StyledButton(LinkButtonStyle(), QString(), parent);
    button->setSymbol(symbol);
    button->setToolTip(help);
    button->setAccessibleName(help);
    followTheme(button, [button, colour] {
        setTextColor(button, colour);
        button->setFont(Theme::font(13));
    });
    return button;
}

// Deleted later: the click that changed the card may come from inside it.
void discard(QWidget *&widget)
{
    // Hiding takes the old block out of view at once, so it isn't seen beside its replacement
    // while deletion waits for the event loop. The pointer is cleared through the reference, which
    // lets callers test it for null afterwards.
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
    widget = nullptr;
}

// The count of unseen insights on an accent capsule.
class Capsule final : public QLabel
{
public:
    Capsule(const QString &text, QWidget *parent) : QLabel(text, parent)
    {
        // Keeps QLabel from interpreting the text as rich text.
        setTextFormat(Qt::PlainText);
        setContentsMargins(7, 2, 7, 2);
        // The capsule keeps the size of its text plus margins, however much room the row has.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        followTheme(this, [this] {
            setFont(Theme::font(11, QFont::DemiBold));
            setTextColor(this, Theme::onAccent);
        });
    }

protected:
    // The background goes first so that the label's text lands on top. The inner block ends the
    // painter before QLabel opens its own, as a widget can't have two active painters at once.
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::color(Theme::accent));
            // Half the height rounds the ends into semicircles: a capsule 20 high gets a radius of
            // 10.
            const double radius = height() / 2.0;
            painter.drawRoundedRect(QRectF(rect()), radius, radius);
        }
        QLabel::paintEvent(event);
    }
};

// The parts of the card above the carousel; they are rebuilt together.
PMInsightsCardModel topOf(PMInsightsCardModel model)
{
    // Blanks what the header doesn't show, so comparing two results tells whether the header must
    // be rebuilt. Going from insight 1 to 2 of 3 changes the index, the position and an arrow, yet
    // both results are equal and the header stays. The count and badge are kept, because the
    // header displays them.
    model.carousel.clear();
    model.reports.clear();
    model.index = 0;
    model.position.clear();
    model.previousEnabled = model.nextEnabled = false;
    return model;
}

} // namespace

// Security takes precedence over the kind, here and in color(), so that the word and the colour
// agree.
QString PMInsightsCard::label(const PMInsight &insight)
{
    return insight.isSecurity() ? u"Seguridad"_s : label(insight.kind);
}

// A kind other than "urgent" or "idea" falls through to the review label, so an unknown value
// still gets a word; color() has the matching fallback.
QString PMInsightsCard::label(const QString &kind)
{
    if (kind == u"urgent"_s)
        return u"Urgente"_s;
    if (kind == u"idea"_s)
        return u"Propuesta"_s;
    return u"Revisión"_s;
}

ColorPair PMInsightsCard::color(const PMInsight &insight)
{
    return insight.isSecurity() ? Theme::red : color(insight.kind);
}

ColorPair PMInsightsCard::color(const QString &kind)
{
    if (kind == u"urgent"_s)
        return Theme::red;
    if (kind == u"idea"_s)
        return ideaBlue;
    return Theme::accent;
}

// The column is created in the initialiser list because the refresh() at the end already inserts
// into it. That direct call gives the card its content before the constructor returns.
PMInsightsCard::PMInsightsCard(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_refresh(this, [this] { refresh(); }), m_column(Box::column(this, 12))
{
    setObjectName(u"pmInsightsCard"_s);

    PMState &pm = state.pm();
    AIState &ai = state.ai();
    // One change can raise several of these signals. They request a refresh through m_refresh
    // instead of rebuilding widgets inside the sender's signal.
    const auto post = [this] { m_refresh.post(); };
    connect(&pm, &PMState::pmInsightsChanged, this, post);
    connect(&pm, &PMState::boardInsightIDsChanged, this, post);
    connect(&pm, &PMState::pmReportsChanged, this, post);
    connect(&ai, &AIState::claudeStatusChanged, this, post);
    connect(&ai, &AIState::pmJobChanged, this, post);
    connect(&state, &AppState::selectedProductIDChanged, this, post);
    connect(&state, &AppState::storePageListChanged, this, post);
    // "Tavorn miró el producto hace …" and the reports' dates move on.
    refreshEvery(this, state.clock(), std::chrono::seconds(30), post);
    // Other settings don't affect the card. The prefix has to match the key built by
    // PMState::insightsAtKey.
    connect(&state.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key == PMInsightsCardModel::seenKey || key.startsWith(u"pm.insightsAt."_s))
            m_refresh.post();
    });
    refresh();
}

// The disconnect comes before markSeen(), which writes to the same defaults: the change would
// otherwise call back into a card that is being destroyed. The AppState must outlive the card,
// since both steps use it.
PMInsightsCard::~PMInsightsCard()
{
    // Leaving the home deletes the card while it is on screen.
    disconnect(&m_state.defaults(), nullptr, this, nullptr);
    markSeen();
}

// Spontaneous events come from the window system, such as restoring a minimised window, and don't
// begin a new stay.
void PMInsightsCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_onScreen = true;
}

void PMInsightsCard::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A minimised window hides it too; only leaving the home counts.
    if (!event->spontaneous())
        markSeen();
}

// A card that was not shown marks nothing. The flag is cleared before writing, so a hide followed
// by destruction marks the insights once.
void PMInsightsCard::markSeen()
{
    if (!m_onScreen)
        return;
    m_onScreen = false;
    PMInsightsCardModel::markSeen(m_state.defaults(), m_state.pm().carouselInsights());
}

void PMInsightsCard::refresh()
{
    m_refresh.done();
    const QList<PMInsight> carousel = m_state.pm().carouselInsights();
    // The insight the carousel was at has left it: back to the first.
    if (m_current && std::ranges::none_of(carousel, [&](const PMInsight &each) { return each.id == *m_current; }))
        m_current.reset();
    // m_current goes in as an ID, not an index, so the carousel stays at the same insight when
    // others are added or removed before it.
    const PMInsightsCardModel model
        = PMInsightsCardModel::of(m_state, PMInsightsCardModel::seen(m_state.defaults()), m_current);
    // Needed because the first model could equal the default m_shown, and the card would then stay
    // empty.
    const bool first = !m_built;
    m_built = true;
    // The model says whether a job row is shown but not what the job contains, so the row is
    // updated even when the models are equal.
    if (!first && model == m_shown) {
        updateJobRow();
        return;
    }
    // The old model is kept for the comparisons below, and m_shown is replaced before the builders
    // run because they read from it.
    const PMInsightsCardModel before = m_shown;
    m_shown = model;

    if (first || topOf(model) != topOf(before)) {
        discard(m_top);
        m_top = header();
        m_column->insertWidget(0, m_top);
    }
    // This order matters: the row is placed right after the header, and the carousel below is
    // placed after the row.
    updateJobRow();

    if (first || model.carousel != before.carousel) {
        discard(m_carouselBlock);
        // The carousel is a child of the block just discarded. Null makes updateNavigation()
        // return early, so it doesn't touch the arrows and position label that go away with it.
        m_carousel = nullptr;
        if (!model.carousel.isEmpty()) {
            m_carouselBlock = navigation();
            // The position is looked up rather than fixed, because the job row may be absent and
            // discarded widgets keep their place in the layout until they are deleted.
            m_column->insertWidget(m_column->indexOf(m_jobRow ? static_cast<QWidget *>(m_jobRow) : m_top) + 1,
                                   m_carouselBlock);
        }
    }
    // Runs even when the carousel was kept, since a move changes just the position and arrows. A
    // new block also gets its position text here.
    updateNavigation();

    if (first || model.reports != before.reports) {
        discard(m_reports);
        if (!model.reports.isEmpty()) {
            m_reports = reports();
            // Appending is enough, as the reports come last and the other blocks are inserted by
            // position above them.
            m_column->addWidget(m_reports);
        }
    }
}

// Builds from m_shown alone and leaves it to the caller to place the result. It also sets
// m_analyze, so a rebuild must not leave the pointer at a button of the old header.
QWidget *PMInsightsCard::header()
{
    auto *top = new QWidget(this);
    auto *column = Box::column(top, 12);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(themedLabel(u"Lo más importante ahora"_s, 13, QFont::DemiBold, Theme::textStrong, top));
    if (m_shown.count > 0) {
        QLabel *count = themedLabel(QString::number(m_shown.count), 12, QFont::Normal, Theme::textFaint, top);
        count->setObjectName(u"insightCount"_s);
        row->addWidget(count);
    }
    if (m_shown.badge) {
        auto *badge = new Capsule(*m_shown.badge, top);
        badge->setObjectName(u"insightBadge"_s);
        badge->setToolTip(u"Avisos que aún no habías visto"_s);
        row->addWidget(badge);
    }
    row->addStretch(1);
    if (m_shown.showsActions) {
        m_analyze = new StyledButton(LinkButtonStyle(), QString(), top);
        m_analyze->setObjectName(u"analyze"_s);
        m_analyze->setAccessibleName(u"Analizar"_s);
        m_analyze->setToolTip(u"Tavorn analiza a fondo un tema y te deja el resultado en una página"_s);
        m_analyze->setEnabled(m_shown.actionsEnabled);
        auto *face = Box::row(m_analyze, 4);
        QLabel *text = themedLabel(u"Analizar"_s, 13, QFont::Normal, Theme::text, m_analyze);
        // The label and chevron lie on top of the button and would take the mouse events; this
        // lets clicks through to it.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        face->addWidget(text);
        auto *chevron = new SymbolView(u"chevron.down"_s, 9, Theme::textMuted, m_analyze);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        face->addWidget(chevron);
        connect(m_analyze, &QAbstractButton::clicked, this, [this] { showAnalyses(); });
        row->addWidget(m_analyze);
        auto *search = new StyledButton(QuietButtonStyle(false), u"Buscar avisos"_s, top);
        search->setObjectName(u"searchInsights"_s);
        search->setToolTip(u"Tavorn mira el producto ahora y añade un aviso solo si encuentra algo importante. Lo hace "
                           "solo una vez al día."_s);
        search->setEnabled(m_shown.actionsEnabled);
        AppState &state = m_state;
        // The receiver is the AppState and the closure doesn't use the card, so the search doesn't
        // depend on the card's lifetime. Once the job runs, the header is rebuilt with its buttons
        // disabled, which replaces this very button.
        connect(search, &QAbstractButton::clicked, &state,
                [&state] { startStateTask(state, state.pm().refreshInsights()); });
        row->addWidget(search);
    } else {
        // Without the button, showAnalyses() must see null and anchor to the card instead.
        m_analyze = nullptr;
    }
    column->addLayout(row);

    if (m_shown.lastSearch) {
        WrappedText *line = themedText(*m_shown.lastSearch, 12, QFont::Normal, Theme::textFaint, top);
        line->setObjectName(u"lastSearch"_s);
        column->addWidget(line);
    }
    if (m_shown.connect)
        column->addWidget(connectPrompt(*m_shown.connect));
    if (m_shown.showsNothingUrgent) {
        WrappedText *line = themedText(PMInsightsCardModel::nothingUrgent, 13, QFont::Normal, Theme::textFaint, top);
        line->setObjectName(u"nothingUrgent"_s);
        column->addWidget(line);
    }
    return top;
}

QWidget *PMInsightsCard::connectPrompt(const PMInsightsCardModel::ConnectPrompt &prompt)
{
    auto *box = new RoundedBox(Theme::red, 0.08, Theme::red, 0, 8, this);
    box->setObjectName(u"connectPrompt"_s);
    auto *row = Box::row(box, 8, {10, 10, 10, 10});
    row->addWidget(new StatusDot(8, prompt.dot, box));
    WrappedText *message = themedText(prompt.message, 13, QFont::Normal, Theme::text, box);
    message->setObjectName(u"connectMessage"_s);
    // The stretch gives the message the spare width and keeps the button at the right edge.
    row->addWidget(message, 1);
    auto *connectButton = new StyledButton(AccentButtonStyle(), u"Conectar"_s, box);
    connectButton->setObjectName(u"connectClaude"_s);
    connectButton->setToolTip(u"Conecta Claude Code"_s);
    AppState &state = m_state;
    connect(connectButton, &QAbstractButton::clicked, &state, [&state] { state.sheets().setShowingAISettings(true); });
    row->addWidget(connectButton);
    return box;
}

// Creates, updates or removes the row to match the current job. The job is tested as well as the
// flag because it is dereferenced below.
void PMInsightsCard::updateJobRow()
{
    const auto &job = m_state.ai().pmJob();
    if (!m_shown.showsJobRow || !job) {
        // discard() takes a reference to a QWidget pointer, which a PMJobRow pointer can't bind
        // to, so its steps are repeated here.
        if (m_jobRow) {
            m_jobRow->hide();
            m_jobRow->deleteLater();
            m_jobRow = nullptr;
        }
        return;
    }
    if (m_jobRow) {
        // An existing row is given the new job and keeps its place, which avoids building widgets
        // again for each change of a running job.
        m_jobRow->setJob(*job);
        return;
    }
    m_jobRow = new PMJobRow(m_state, *job, {}, this);
    m_jobRow->offerRetry();
    m_column->insertWidget(m_column->indexOf(m_top) + 1, m_jobRow);
}

// Builds the carousel with its arrows but leaves the position text empty; updateNavigation() has
// to follow.
QWidget *PMInsightsCard::navigation()
{
    auto *block = new QWidget(this);
    auto *column = Box::column(block, 12);
    m_carousel = new InsightCarousel(m_state, block);
    m_carousel->setInsights(m_shown.carousel, m_shown.index);
    // The index is checked against the list on display before it is used. An insight that is
    // already current is ignored, which covers the scroll that setCurrent() itself causes. The
    // refresh is posted because it could replace the carousel while its signal is still being
    // delivered.
    connect(m_carousel, &InsightCarousel::scrolledTo, this, [this](int index) {
        const QList<PMInsightsCardModel::Insight> &insights = m_shown.carousel;
        if (index >= 0 && index < insights.size() && m_current != insights.at(index).id) {
            m_current = insights.at(index).id;
            m_refresh.post();
        }
    });
    column->addWidget(m_carousel);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_previous = symbolButton(u"chevron.left"_s, u"Aviso anterior"_s, Theme::textMuted, block);
    m_previous->setObjectName(u"previousInsight"_s);
    connect(m_previous, &QAbstractButton::clicked, this, [this] { step(-1); });
    row->addWidget(m_previous);
    // The system font's digits are all of one width, so the arrows stay put.
    m_position = themedLabel(QString(), 12, QFont::Normal, Theme::textFaint, block);
    m_position->setObjectName(u"insightPosition"_s);
    row->addWidget(m_position);
    m_next = symbolButton(u"chevron.right"_s, u"Aviso siguiente"_s, Theme::textMuted, block);
    m_next->setObjectName(u"nextInsight"_s);
    connect(m_next, &QAbstractButton::clicked, this, [this] { step(1); });
    row->addWidget(m_next);
    row->addStretch(1);
    column->addLayout(row);
    return block;
}

void PMInsightsCard::updateNavigation()
{
    if (!m_carousel)
        return;
    m_position->setText(m_shown.position);
    m_previous->setEnabled(m_shown.previousEnabled);
    m_next->setEnabled(m_shown.nextEnabled);
    // The colour is set along with the enabled state, so an arrow that can't go further looks
    // fainter.
    setTextColor(m_previous, m_shown.previousEnabled ? Theme::textMuted : Theme::textFaint);
    setTextColor(m_next, m_shown.nextEnabled ? Theme::textMuted : Theme::textFaint);
}

// With 3 insights, stepping forward from index 2 gives 3, clamped back to 2, and stepping back
// from 0 stays at 0. The empty case returns first because std::clamp needs a lower bound no
// greater than the upper one, and here that would be 0 and -1.
void PMInsightsCard::step(int delta)
{
    const qsizetype count = m_shown.carousel.size();
    if (count == 0)
        return;
    setCurrent(int(std::clamp<qsizetype>(m_shown.index + delta, 0, count - 1)));
}

void PMInsightsCard::setCurrent(int index)
{
    m_current = m_shown.carousel.at(index).id;
    if (m_carousel)
        m_carousel->scrollToIndex(index);
    refresh();
}

Popover *PMInsightsCard::showAnalyses()
{
    auto *popover = new Popover(380, 8, 2, this);
    popover->setObjectName(u"analyses"_s);
    // The popover deletes itself once closed, so the returned pointer is valid just until then.
    connect(popover, &Popover::closed, popover, &QObject::deleteLater);
    for (const PMAnalysis analysis : PMAnalysis::allCases()) {
        auto *button = new StyledButton(RowButtonStyle(false, 44), {}, popover);
        button->setObjectName(u"analysis-"_s + analysis.rawValue());
        button->setAccessibleName(analysis.title());
        button->setToolTip(analysis.detail());
        auto *row = Box::row(button, 10, {8, 0, 8, 0});
        auto *icon = new SymbolView(analysis.icon(), 13, Theme::accent, button);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->setFixedWidth(18);
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel *title = themedLabel(analysis.title(), 13, QFont::Medium, Theme::text, button);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(title);
        auto *detail = new ElidedLabel(analysis.detail(), button);
        detail->setAttribute(Qt::WA_TransparentForMouseEvents);
        followTheme(detail, [detail] {
            detail->setFont(Theme::font(11));
            setTextColor(detail, Theme::textFaint);
        });
        texts->addWidget(detail);
        row->addLayout(texts, 1);
        AppState &state = m_state;
        // Closing merely schedules the deletion, so the captured values can still be used on the
        // next line. The task belongs to the AppState and goes on after the popover is gone.
        connect(button, &QAbstractButton::clicked, popover, [&state, popover, analysis] {
            popover->close();
            startStateTask(state, state.pm().runAnalysis(analysis));
        });
        popover->column()->addWidget(button);
    }
    // The cast is needed because the button and the card are different pointer types with no
    // implicit common type in a conditional expression.
    popover->present(m_analyze ? static_cast<QWidget *>(m_analyze) : this, Popover::Edge::bottom);
    return popover;
}

QWidget *PMInsightsCard::reports()
{
    auto *block = new QWidget(this);
    block->setObjectName(u"reports"_s);
    auto *column = Box::column(block, 8, {0, 4, 0, 0});
    column->addWidget(new Hairline(block));
    // 16 below the line, and 8 more above the heading.
    column->addSpacing(8);
    column->addWidget(themedLabel(u"Análisis"_s, 13, QFont::DemiBold, Theme::textStrong, block));
    for (const PMInsightsCardModel::Report &report : m_shown.reports)
        column->addWidget(reportRow(report, block));
    return block;
}

QWidget *PMInsightsCard::reportRow(const PMInsightsCardModel::Report &report, QWidget *parent)
{
    auto *face = new RoundedBox(Theme::raised, 0.55, Theme::border, 1, 10, parent);
    face->setObjectName(u"report"_s);
    auto *row = Box::row(face, 10, {12, 12, 12, 12});
    auto *icon = new SymbolView(report.icon, 13, Theme::accent, face);
    icon->setObjectName(u"reportIcon"_s);
    icon->setFixedWidth(18);
    // The top margin lowers the icon slightly towards the title's line, and the stretch below
    // keeps it at the top when the summary takes several lines.
    auto *iconColumn = Box::column(nullptr, Box::styleSpacing, {0, 2, 0, 0});
    iconColumn->addWidget(icon);
    iconColumn->addStretch(1);
    row->addLayout(iconColumn);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    QLabel *title = themedLabel(report.title, 13, QFont::DemiBold, Theme::textStrong, face);
    title->setObjectName(u"reportTitle"_s);
    titleLine->addWidget(title);
    titleLine->addWidget(themedLabel(report.date, 12, QFont::Normal, Theme::textFaint, face));
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    WrappedText *summary = themedText(report.summary, 13, QFont::Normal, Theme::textMuted, face);
    summary->setObjectName(u"reportSummary"_s);
    // Long summaries are held to four lines so that one report doesn't fill the card.
    summary->setMaximumLines(4);
    summary->setLineSpacing(2);
    texts->addWidget(summary);
    row->addLayout(texts, 1);
    row->addSpacing(8);

    AppState &state = m_state;
    // A report without a page gets no open button; the other two remain.
    if (report.pageID) {
        auto *open = new StyledButton(AccentButtonStyle(), u"Ver resultado"_s, face);
        open->setObjectName(u"openReport"_s);
        open->setToolTip(u"Abre la página con el análisis completo"_s);
        // Copied because the report is a reference into m_shown, which the next refresh replaces.
        const QUuid pageID = *report.pageID;
        // Posted: opening the page replaces the home this row sits in.
        connect(open, &QAbstractButton::clicked, &state, [&state, pageID] {
            QMetaObject::invokeMethod(
                &state, [&state, pageID] { startStateTask(state, state.open(pageID)); }, Qt::QueuedConnection);
        });
        row->addWidget(open, 0, Qt::AlignTop);
    }
    StyledButton *build = symbolButton(
        u"hammer"_s, u"Que lo haga Claude Code: aplica lo que propone este análisis en una rama aparte y abre un PR"_s,
        Theme::textMuted, face);
    build->setObjectName(u"buildReport"_s);
    const QUuid builtID = report.id;
    // The row holds display texts, while the brief needs the stored report, so that is looked up
    // by ID at the moment of the click. If it has been removed meanwhile, nothing opens.
    connect(build, &QAbstractButton::clicked, &state, [&state, builtID] {
        for (const PMReport &stored : state.pm().pmReports()) {
            if (stored.id == builtID) {
                state.sheets().setBuildBrief(BuildBriefs::forReport(stored));
                return;
            }
        }
    });
    row->addWidget(build, 0, Qt::AlignTop);
    StyledButton *remove
        = symbolButton(u"xmark"_s, u"Quitar de la lista (la página se queda)"_s, Theme::textFaint, face);
    remove->setObjectName(u"removeReport"_s);
    const QUuid reportID = report.id;
    // Passes the ID and leaves the row alone; it disappears when the changed list of reports
    // causes a refresh.
    connect(remove, &QAbstractButton::clicked, &state, [&state, reportID] { state.pm().removeReport(reportID); });
    row->addWidget(remove, 0, Qt::AlignTop);
    return face;
}

} // namespace tavorn
