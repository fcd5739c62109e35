/*
 * Shows one decision with its expected result, its last verdict and a button to check it again.
 * The widgets are built once; refresh() then derives a DecisionMeasureRowModel from the app state
 * and copies it into them. Changes to the stored pages or to the AI job are posted through
 * m_refresh, which leads back to refresh(), so the row never edits its own texts on a click.
 * Clicks go out to the app state, and their effect comes back through those signals.
 */
#include "services/metrics/DecisionMeasureRow.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/NavigationLater.h"
#include "app/StateTask.h"
#include "services/metrics/MetricsState.h"
#include "services/metrics/MetricsTile.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/MonoFont.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WrappedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A wrapped plain-text label of at most two lines.
WrappedText *twoLines(ColorPair color, QWidget *parent)
{
    auto *text = new WrappedText(parent);
    text->setColor(color);
    text->setMaximumLines(2);
    // Takes the width the row can give while keeping WrappedText's own vertical policy.
    text->setSizePolicy(QSizePolicy::Expanding, text->sizePolicy().verticalPolicy());
    return text;
}

const QString titleHelp = u"Abrir la página"_s;

} // namespace

// The widgets have to exist before the final refresh(), which writes to each of them.
DecisionMeasureRow::DecisionMeasureRow(AppState &state, const PageSummary &page, QWidget *parent)
    : QWidget(parent), m_state(state), m_page(page), m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"decision."_s + page.id.toString(QUuid::WithoutBraces));
    auto *layout = Box::row(this, 12, {14, 14, 14, 14});

    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    m_code = themedLabel(QString(), 11, QFont::Normal, Theme::textFaint, this);
    m_code->setObjectName(u"code"_s);
    followTheme(m_code, [this] { m_code->setFont(monoFont(11)); });
    titleRow->addWidget(m_code);
    m_title = new StyledButton(LinkButtonStyle(), QString(), this);
    m_title->setObjectName(u"title"_s);
    m_title->setToolTip(titleHelp);
    // Font and palette are set again whenever the theme changes, since both hold values worked out
    // from the theme of the moment.
    followTheme(m_title, [this] {
        m_title->setFont(Theme::font(13, QFont::Medium));
        QPalette palette = m_title->palette();
        palette.setColor(QPalette::ButtonText, Theme::color(Theme::textStrong));
        m_title->setPalette(palette);
    });
    // The click handlers below capture the app state and the page's id instead of the row's
    // members, so the work they start doesn't depend on this widget staying alive.
    AppState &shared = state;
    const QUuid id = page.id;
    // Opening the page deletes this screen: posted.
    connect(m_title, &QAbstractButton::clicked, this, [&shared, id] { openLater(shared, id); });
    // A long title keeps to one line, cut at the end, instead of widening
    // the screen.
    m_title->setMinimumWidth(minimumTitleWidth);
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    m_goal = twoLines(Theme::textMuted, this);
    m_goal->setObjectName(u"goal"_s);
    texts->addWidget(m_goal);
    m_verdict = twoLines(Theme::accent, this);
    m_verdict->setObjectName(u"verdict"_s);
    texts->addWidget(m_verdict);
    layout->addLayout(texts, 1);
    layout->addSpacing(8);

    m_check = new StyledButton(QuietButtonStyle(), QString(), this);
    m_check->setObjectName(u"check"_s);
    m_check->setToolTip(DecisionMeasureRowModel::checkHelp);
    connect(m_check, &QAbstractButton::clicked, this,
            [&shared, id] { startStateTask(shared, shared.metrics().checkWithData(id)); });
    layout->addWidget(m_check, 0, Qt::AlignTop);

    // Both signals post the refresh instead of running it inside the emitting code.
    connect(&state, &AppState::storePagesChanged, this, [this] { m_refresh.post(); });
    connect(&state.ai(), &AIState::pmJobChanged, this, [this] { m_refresh.post(); });
    // The colour comes from the model last shown, so a theme change recolours the verdict without
    // reading the page again.
    followTheme(this, [this] { m_verdict->setColor(verdictColor(m_shown.verdict)); });
    for (QWidget *watched :
         {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_goal), static_cast<QWidget *>(m_verdict)})
        watched->installEventFilter(this);
    // The direct call fills the row at once, without waiting for a signal.
    refresh();
}

// `none` and `unknown` share the accent colour: only a recognised verdict turns red or green.
ColorPair DecisionMeasureRow::verdictColor(DecisionMeasureRowModel::Verdict verdict)
{
    switch (verdict) {
    case DecisionMeasureRowModel::Verdict::bad:
        return Theme::red;
    case DecisionMeasureRowModel::Verdict::good:
        return Theme::green;
    default:
        return Theme::accent;
    }
}

void DecisionMeasureRow::refresh()
{
    // Runs before the state is read, on the constructor's direct call as well as on a posted one.
    m_refresh.done();
    // Takes the latest summary when the page is found locally; otherwise the last known one stays,
    // so the row keeps its title.
    if (const auto page = m_state.localPage(m_page.id))
        m_page = page->summary();
    const DecisionMeasureRowModel model = DecisionMeasureRowModel::of(m_state, m_page);
    m_code->setText(model.code);
    // An empty code or verdict is hidden so that it leaves no gap in the layout.
    m_code->setVisible(!model.code.isEmpty());
    m_title->setText(model.title);
    m_goal->setText(model.goal);
    m_verdict->setText(model.verdictLine);
    m_verdict->setVisible(!model.verdictLine.isEmpty());
    m_verdict->setColor(verdictColor(model.verdict));
    m_check->setText(model.buttonLabel);
    m_check->setEnabled(model.buttonEnabled);
    // Kept for shown() and for the theme handler, which needs the verdict.
    m_shown = model;
    // A new title changes the width it asks for without necessarily resizing the button, so the
    // resize filter alone would miss it.
    refitTitleTip();
}

bool DecisionMeasureRow::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends the resize event after the new geometry is set, so width() is already current here.
    // The event itself goes on to the button.
    if (watched == m_title && event->type() == QEvent::Resize)
        refitTitleTip();
    return QWidget::eventFilter(watched, event);
}

void DecisionMeasureRow::refitTitleTip()
{
    // The size hint is the width the full title asks for. A hint of 300 in a button 220 wide
    // counts as cut, and the tool tip then gives the title on one line and the help below it.
    const bool cut = m_title->width() < m_title->sizeHint().width();
    m_title->setToolTip(cut ? m_title->text() + u'\n' + titleHelp : titleHelp);
}

void DecisionMeasureRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    MetricsTile::paintCard(painter, rect());
}

} // namespace tavorn
