/*
 * Draws one metrics service's screen as a bar that stays and a column that is thrown away and
 * built again. Signals from the state post a redraw; refresh() then computes a
 * MetricsServiceModel, adjusts the bar and calls rebuild() only when the model differs from the
 * one shown. Loads are asked for when the view is shown, when the product changes while it is
 * visible, and by the update button. None of them hands figures back: they arrive through the
 * state's signals, like any other change.
 */
#include "services/metrics/MetricsServiceView.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "app/StateTask.h"
#include "platform/DetachedTask.h"
#include "platform/UserDefaults.h"
#include "services/connections/ServiceCard.h"
#include "services/connections/ServiceScreenHeader.h"
#include "services/metrics/DecisionMeasureRow.h"
#include "services/metrics/MetricsChart.h"
#include "services/metrics/MetricsState.h"
#include "services/metrics/MetricsTile.h"
#include "ui/style/AdaptiveGridLayout.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/PlainScrollArea.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/ScreenBar.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The column stops growing here; on a wider screen the stretches at its sides take the rest.
constexpr int columnWidth = 1120;

// A titled block: a hairline, the title and the content, 28 below it.
QWidget *section(const QString &title, QWidget *content, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = Box::column(box, 14, {0, 0, 0, 28});
    auto *rule = new QWidget(box);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    followTheme(rule, [rule] {
        QPalette palette = rule->palette();
        palette.setColor(QPalette::Window, Theme::color(Theme::border));
        rule->setPalette(palette);
    });
    layout->addWidget(rule);
    layout->addWidget(themedLabel(title, 13, QFont::DemiBold, Theme::textStrong, box));
    // The content may come without a parent or with another one; from here the box owns it, so it
    // goes when the column is deleted.
    content->setParent(box);
    layout->addWidget(content);
    return box;
}

// Tiles in as many columns of at least 200 points as fit, 14 apart; a
// narrow screen stacks them in rows it gives room to.
QWidget *tileGrid(const QList<QWidget *> &tiles, QWidget *parent)
{
    auto *grid = new QWidget(parent);
    // At the full column width of 1120, five columns fit (5 × 200 + 4 × 14 = 1056) and six do not
    // (6 × 200 + 5 × 14 = 1270).
    auto *layout = new AdaptiveGridLayout(200, 14, grid);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *tile : tiles) {
        tile->setParent(grid);
        layout->addWidget(tile);
    }
    return grid;
}

// Grid row 0 holds the headings, so the event at index i sits in row i + 1. The table is returned
// without a parent; section() adopts it.
QWidget *eventList(const QList<MetricsServiceModel::EventRow> &rows)
{
    auto *table = new QWidget;
    table->setObjectName(u"events"_s);
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    // Spare width goes to the names; the figure columns only keep their minimum widths.
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(1, 110);
    grid->setColumnMinimumWidth(2, 90);
    grid->setColumnMinimumWidth(3, 70);
    const QStringList headings{u"Evento"_s, u"Esta semana"_s, u"Anterior"_s, QString()};
    // Read by column for both the headings and the cells below them, so a new column needs an
    // entry here, in the headings and in each row's cells.
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight};
    for (int column = 0; column < headings.size(); ++column) {
        QLabel *heading = themedLabel(headings.at(column), 11, QFont::Medium, Theme::textFaint, table);
        heading->setContentsMargins(0, 0, 0, 6);
        grid->addWidget(heading, 0, column, alignments[column] | Qt::AlignVCenter);
    }
    for (int index = 0; index < rows.size(); ++index) {
        const MetricsServiceModel::EventRow &row = rows.at(index);
        const int line = index + 1;
        auto *rule = new QWidget(table);
        rule->setFixedHeight(1);
        rule->setAutoFillBackground(true);
        followTheme(rule, [rule] {
            QPalette palette = rule->palette();
            palette.setColor(QPalette::Window, Theme::color(Theme::border));
            rule->setPalette(palette);
        });
        // The hairline shares the grid row of its cells, across all four columns and held to the
        // top edge. The cells' margin of 7 keeps the text clear of it.
        grid->addWidget(rule, line, 0, 1, 4, Qt::AlignTop);
        auto *name = new ElidedLabel(row.name, table);
        followTheme(name, [name] { setLabelColor(name, Theme::textBody); });
        const ColorPair changeColor = MetricsTile::changeColor(row.change);
        // An event without a change still gets a fourth label, with empty text, so the loop below
        // can count on four cells.
        QLabel *cells[] = {
            name,
            themedLabel(row.thisWeek, 13, QFont::Normal, Theme::textStrong, table),
            themedLabel(row.lastWeek, 13, QFont::Normal, Theme::textMuted, table),
            themedLabel(row.change ? row.change->shortText() : QString(), 12, QFont::Normal, changeColor, table),
        };
        for (int column = 0; column < 4; ++column) {
            cells[column]->setContentsMargins(0, 7, 0, 7);
            grid->addWidget(cells[column], line, column, alignments[column] | Qt::AlignVCenter);
        }
    }
    return table;
}

} // namespace

// Makes the parts that live as long as the view, connects the signals and ends with one direct
// refresh(), which builds the first column. Later redraws go through m_refresh.
MetricsServiceView::MetricsServiceView(AppState &state, Service service, QWidget *parent)
    : QWidget(parent), m_state(state), m_service(service), m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"metrics."_s + service.id());
    auto *layout = Box::column(this, 0);

    auto *actions = new QWidget;
    auto *actionRow = Box::row(actions, 8);
    m_spinner = new Spinner(16, actions);
    m_spinner->setObjectName(u"loading"_s);
    actionRow->addWidget(m_spinner);
    m_update = new StyledButton(QuietButtonStyle(), u"Actualizar"_s, actions);
    m_update->setObjectName(u"update"_s);
    m_update->setToolTip(u"Volver a leer %1 ahora"_s.arg(service.name()));
    // The click starts its task on the state, not on this view as load() does. It forces the read,
    // so a snapshot younger than 600 s does not satisfy it.
    AppState &shared = state;
    connect(m_update, &QAbstractButton::clicked, this,
            [&shared] { startStateTask(shared, shared.metrics().loadMetrics(true)); });
    actionRow->addWidget(m_update);
    m_settings = new StyledButton(QuietButtonStyle(), u"Ajustes"_s, actions);
    m_settings->setObjectName(u"settings"_s);
    m_settings->setToolTip(u"Cambiar o desconectar %1"_s.arg(service.name()));
    connect(m_settings, &QAbstractButton::clicked, this, [this] { m_state.sheets().setConnecting(m_service); });
    actionRow->addWidget(m_settings);
    layout->addWidget(
        new ScreenBar(u"Producción"_s, new SymbolView(u"waveform.path.ecg"_s, 12, Theme::textMuted), actions, this));

    auto *content = new QWidget;
    auto *centre = Box::row(content, Box::styleSpacing, {32, 32, 32, 32});
    // With stretches of 1, 100 and 1 the column gets nearly all the width until it reaches its
    // maximum, and is centred after that. A content 1400 wide has 1336 inside its margins, which
    // leaves about 108 on each side.
    centre->addStretch(1);
    // Made without a parent because addLayout() hands it to the row. It holds the current column
    // and nothing else.
    m_columnHolder = Box::column(nullptr);
    centre->addLayout(m_columnHolder, 100);
    centre->addStretch(1);
    m_scroll = plainScrollArea(content, this);
    m_scroll->setObjectName(u"scroll"_s);
    layout->addWidget(m_scroll, 1);

    // Handlers post the redraw instead of calling refresh(): a change may come from a click inside
    // the column, and rebuilding at once would delete the widget whose signal is still running.
    const auto post = [this] { m_refresh.post(); };
    connect(&state.metrics(), &MetricsState::metricsChanged, this, post);
    connect(&state.metrics(), &MetricsState::metricsLoadingChanged, this, post);
    connect(&state, &AppState::storeProductsChanged, this, post);
    connect(&state, &AppState::storePagesChanged, this, post);
    // A hidden view only redraws; its load waits for showEvent().
    connect(&state, &AppState::selectedProductIDChanged, this, [this] {
        m_refresh.post();
        if (isVisible())
            load();
    });
    // Links are settings named "metrics.<service>.<PRODUCT>", so linking or unlinking shows here
    // even when no snapshot changes. Another service's link also passes the test, but then the
    // model normally compares equal and the column stays.
    connect(&state.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key.startsWith(u"metrics."_s))
            m_refresh.post();
    });
    refresh();
}

// Asks on each showing, which is cheap: the load is not forced, so a recent snapshot is reused.
void MetricsServiceView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    load();
}

// Returns without waiting for the load. The spinner and the figures follow from
// metricsLoadingChanged and metricsChanged.
void MetricsServiceView::load()
{
    if (m_state.selectedProduct())
        startDetached(this, m_state.metrics().loadMetrics(false), logFailure(u"leer las métricas"_s));
}

void MetricsServiceView::refresh()
{
    m_refresh.done();
    const MetricsServiceModel model = MetricsServiceModel::of(m_state, m_service);
    m_spinner->setVisible(model.loading);
    // Both buttons act on an existing link; without one, the card in the column is the way to
    // connect.
    m_update->setVisible(model.hasProduct && model.connected);
    // A forced load during another one would queue a further read, so the button rests until the
    // running one ends.
    m_update->setEnabled(!model.loading);
    m_settings->setVisible(model.hasProduct && model.connected);
    m_scroll->setVisible(model.hasProduct);
    // m_shown starts as a default model, which a real one can equal (PostHog with no product and
    // no text); without m_built the first column would then never be made. The loading flag is
    // part of the comparison, so the start and the end of a load each rebuild the column.
    if (!m_built || model != m_shown)
        rebuild(model);
    m_shown = model;
    m_built = true;
}

// Deleting the old column also takes it out of m_columnHolder and destroys every widget below it,
// so no member may point into the column. On the first call the pointer is null and the delete
// does nothing.
void MetricsServiceView::rebuild(const MetricsServiceModel &model)
{
    // Redraws are posted, so no click of the old column is still running.
    delete m_column;
    m_column = new QWidget;
    m_column->setObjectName(u"column"_s);
    m_column->setMaximumWidth(columnWidth);
    auto *column = Box::column(m_column, 0);
    QWidget *top = header(model, m_column);
    top->setContentsMargins(0, 0, 0, 24);
    column->addWidget(top);
    // Without a link the card stands alone: no error, figures or decisions are added.
    if (!model.connected) {
        auto *card = new ServiceCard(m_state, m_service, true, m_column);
        card->setMaximumWidth(320);
        column->addWidget(card, 0, Qt::AlignLeft);
    } else {
        // The error goes above the figures and does not replace them, so what the model still
        // holds stays readable.
        if (model.error) {
            auto *line = new QWidget(m_column);
            line->setObjectName(u"error"_s);
            auto *row = Box::row(line, 6, {0, 0, 0, 16});
            row->addWidget(new SymbolView(u"exclamationmark.triangle"_s, 13, Theme::accent, line), 0, Qt::AlignTop);
            row->addWidget(wrappedLabel(*model.error, 13, QFont::Normal, Theme::accent, line), 1);
            column->addWidget(line);
        }
        // Everything but PostHog is drawn as a payments service.
        column->addWidget(m_service == Service::posthog ? analytics(model, m_column) : payments(model, m_column));
        column->addWidget(section(u"¿Están funcionando las decisiones?"_s, decisions(model, m_column), m_column));
    }
    // Takes the spare height, so that short content stays at the top.
    column->addStretch(1);
    m_columnHolder->addWidget(m_column);
}

QWidget *MetricsServiceView::header(const MetricsServiceModel &model, QWidget *parent) const
{
    auto *status = new ElidedLabel(model.status);
    status->setObjectName(u"status"_s);
    followTheme(status, [status] { setLabelColor(status, Theme::textMuted); });
    return serviceScreenHeader(m_service, status, parent);
}

// The tiles share one row in equal widths and do not wrap, unlike those of payments(). The chart
// and the events are sections of their own, left out when the model has nothing for them.
QWidget *MetricsServiceView::analytics(const MetricsServiceModel &model, QWidget *parent) const
{
    auto *box = new QWidget(parent);
    auto *layout = Box::column(box, 0);
    auto *tiles = new QWidget(box);
    tiles->setObjectName(u"tiles"_s);
    auto *row = Box::row(tiles, 14, {0, 0, 0, 28});
    for (const MetricsServiceModel::Tile &tile : model.tiles)
        row->addWidget(new MetricsTile(tile.title, tile.value, tile.change, tiles), 1);
    layout->addWidget(tiles);
    if (!model.chart.isEmpty()) {
        auto *chart = new MetricsChart(model.chart);
        chart->setObjectName(u"chart"_s);
        layout->addWidget(section(u"Personas activas por semana"_s, chart, box));
    }
    // Three cases: a table, a text saying that there are no events, and for Events::none no
    // section at all.
    if (model.events == MetricsServiceModel::Events::table)
        layout->addWidget(section(u"Lo que hacen"_s, eventList(model.eventRows), box));
    else if (model.events == MetricsServiceModel::Events::missing)
        layout->addWidget(section(
            u"Lo que hacen"_s,
            wrappedLabel(MetricsServiceModel::noEventsText, 13, QFont::Normal, Theme::textFaint, nullptr), box));
    return box;
}

QWidget *MetricsServiceView::payments(const MetricsServiceModel &model, QWidget *parent) const
{
    auto *box = new QWidget(parent);
    auto *layout = Box::column(box, 0);
    // While waiting there are no tiles to show, so the spinner takes their place with the same gap
    // of 28 below it.
    if (model.waitingForRevenue) {
        auto *spinner = new Spinner(16, box);
        spinner->setObjectName(u"waiting"_s);
        layout->addWidget(spinner, 0, Qt::AlignLeft);
        layout->addSpacing(28);
        return box;
    }
    // Made without a parent, since the grid does not exist yet; tileGrid() adopts them.
    QList<QWidget *> tiles;
    for (const MetricsServiceModel::Tile &tile : model.tiles)
        tiles.append(new MetricsTile(tile.title, tile.value, tile.change));
    QWidget *grid = tileGrid(tiles, box);
    grid->setObjectName(u"tiles"_s);
    layout->addWidget(grid);
    // The note on partial figures sits close to the tiles, 8 below, and then brings its own 28.
    // Either way the next section starts 28 below the last item.
    layout->addSpacing(model.partial ? 8 : 28);
    if (model.partial) {
        QLabel *note = wrappedLabel(MetricsServiceModel::partialText, 12, QFont::Normal, Theme::textFaint, box);
        note->setObjectName(u"partial"_s);
        layout->addWidget(note);
        layout->addSpacing(28);
    }
    return box;
}

// Returns either a text or a box of rows, and section() takes whichever it is as its content.
QWidget *MetricsServiceView::decisions(const MetricsServiceModel &model, QWidget *parent) const
{
    if (model.decisions.isEmpty())
        return wrappedLabel(MetricsServiceModel::noDecisionsText, 13, QFont::Normal, Theme::textFaint, parent);
    auto *box = new QWidget(parent);
    box->setObjectName(u"decisions"_s);
    auto *layout = Box::column(box, 10);
    for (const PageSummary &page : model.decisions)
        layout->addWidget(new DecisionMeasureRow(m_state, page, box));
    return box;
}

} // namespace tavorn
