/*
 * Builds a fixed frame once, with the bar, header and scroll area, and replaces only the body
 * below the header when its content changes. Signals and the clock post a call to refresh(), which
 * takes a new ProductionScreenModel, updates the bar and subtitle in place and compares the model
 * with m_shown, the one drawn last. If the body differs, rebuildBody() makes it anew from m_shown.
 * The buttons act on AppState and leave the widgets alone; the screen follows through the signals.
 */
#include "services/production/ProductionView.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "app/StateTask.h"
#include "platform/RepeatingRefresh.h"
#include "platform/UserDefaults.h"
#include "services/connections/ServiceCard.h"
#include "services/connections/ServiceScreenHeader.h"
#include "services/production/ProductionLowerView.h"
#include "services/production/ProductionState.h"
#include "services/production/ProductionTile.h"
#include "services/production/ProductionViewParts.h"
#include "services/production/TileGrid.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/PlainScrollArea.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/ScreenBar.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int pageWidth = 1120;

// The symbol is held at the top so that it stays beside the first line when a long error wraps.
QWidget *errorLine(const QString &text, QWidget *parent)
{
    auto *box = new RoundedBox(Theme::accent, 0.08, Theme::accent, 0, 8, parent);
    box->setObjectName(u"readError"_s);
    auto *row = Box::row(box, 8, {10, 10, 10, 10});
    row->addWidget(new SymbolView(u"exclamationmark.triangle"_s, 13, Theme::accent, box), 0, Qt::AlignTop);
    row->addWidget(ProductionViewParts::text(text, 13, Theme::text, box), 1);
    return box;
}

} // namespace

ColorPair ProductionView::color(ProductionAlert::Level level)
{
    // Without a default case, a compiler that checks switches can point out a level added later.
    // The return after it serves values outside the enumeration.
    switch (level) {
    case ProductionAlert::Level::good:
        return Theme::green;
    case ProductionAlert::Level::info:
        return infoBlue;
    case ProductionAlert::Level::warn:
        return Theme::accent;
    case ProductionAlert::Level::bad:
        return Theme::red;
    }
    return Theme::borderStrong;
}

// The order matters: makeBarActions() and makeHeader() create the widgets that refresh() uses
// without null checks, so both must run before the first refresh() at the end.
ProductionView::ProductionView(AppState &state, Service service, QWidget *parent)
    : QWidget(parent), m_state(state), m_service(service), m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"production"_s);
    auto *layout = Box::column(this, 0);

    m_frame = new QWidget(this);
    auto *frame = Box::column(m_frame, 0);
    frame->addWidget(new ScreenBar(u"Producción"_s, new SymbolView(u"waveform.path.ecg"_s, 12, Theme::textMuted),
                                   makeBarActions(), m_frame));

    auto *content = new QWidget;
    auto *centre = Box::row(content, 0, {32, 32, 32, 32});
    centre->addStretch(1);
    auto *column = new QWidget(content);
    column->setObjectName(u"page"_s);
    column->setMaximumWidth(pageWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_page = Box::column(column, 20);
    m_page->addWidget(makeHeader());
    m_page->addStretch(1);
    // The column's stretch of 100 against 1 on either side gives it nearly all the width until it
    // reaches pageWidth; after that the sides share the rest. With 1320 px inside the margins, 200
    // are left over, 100 on each side.
    centre->addWidget(column, 100, Qt::AlignTop);
    centre->addStretch(1);
    QScrollArea *scroll = plainScrollArea(content, m_frame);
    scroll->setObjectName(u"scroll"_s);
    frame->addWidget(scroll, 1);
    layout->addWidget(m_frame);

    // Changes ask for a redraw and never draw inside the signal itself. A direct call could delete
    // the body while one of its own widgets is still handling a click.
    const auto post = [this] { m_refresh.post(); };
    ProductionState &production = state.production();
    connect(&production, &ProductionState::productionChanged, this, post);
    connect(&production, &ProductionState::productionLoadingChanged, this, post);
    connect(&state, &AppState::storeProductsChanged, this, post);
    connect(&state, &AppState::storePageListChanged, this, post);
    connect(&state, &AppState::selectedProductIDChanged, this, post);
    connect(&state.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key.startsWith(u"metrics."_s))
            m_refresh.post();
    });

    // Ages and "actualizado hace…" move on with the clock.
    refreshEvery(this, state.clock(), std::chrono::seconds(redrawSeconds), post);
    // The first draw is made directly, so the screen already has its content when the constructor
    // returns.
    refresh();
}

ProductionView::~ProductionView() = default;

QWidget *ProductionView::makeBarActions()
{
    auto *actions = new QWidget;
    auto *row = Box::row(actions, 8);
    m_spinner = new Spinner(14, actions);
    m_spinner->setObjectName(u"loading"_s);
    row->addWidget(m_spinner);
    m_reload = new StyledButton(QuietButtonStyle(), u"Actualizar"_s, actions);
    m_reload->setObjectName(u"reload"_s);
    row->addWidget(m_reload);
    m_settings = new StyledButton(QuietButtonStyle(), u"Ajustes"_s, actions);
    m_settings->setObjectName(u"settings"_s);
    m_settings->setToolTip(u"Cambiar o desconectar "_s + m_service.name());
    row->addWidget(m_settings);

    AppState &state = m_state;
    // While a load runs the button stops it.
    connect(m_reload, &QAbstractButton::clicked, this, [&state] {
        // The flag is read at the click, not taken from the last drawn text. If the load ended
        // just before, the click starts a new one even though the button still says "Detener".
        if (state.production().productionLoading())
            state.production().stopLoading();
        else
            startStateTask(state, state.production().loadProduction(true));
    });
    // A copy, so the lambda needs nothing from the view. The view is still the connection's
    // context, which ends the connection with it.
    const Service service = m_service;
    connect(m_settings, &QAbstractButton::clicked, this, [&state, service] { state.sheets().setConnecting(service); });
    return actions;
}

QWidget *ProductionView::makeHeader()
{
    m_subtitle = ProductionViewParts::line(QString(), 13, Theme::textMuted, nullptr);
    m_subtitle->setObjectName(u"subtitle"_s);
    QWidget *header = serviceScreenHeader(m_service, m_subtitle);
    header->setObjectName(u"header"_s);
    return header;
}

void ProductionView::refresh()
{
    m_refresh.done();
    const ProductionScreenModel model = ProductionScreenModel::of(m_state, m_service);
    // Only the frame is hidden, not the view itself, which goes on listening and shows the frame
    // again once the model allows it.
    m_frame->setVisible(model.shown);

    // The loop reads the selected product at once and again as it changes;
    // without a product nothing is read.
    if (model.shown && !m_refreshing)
        m_refreshing = m_state.production().keepRefreshing(ProductionState::Refresh::screen);
    else if (!model.shown)
        m_refreshing.reset();

    m_spinner->setVisible(model.loading);
    m_reload->setVisible(model.connected);
    m_settings->setVisible(model.connected);
    m_reload->setText(model.loading ? u"Detener"_s : u"Actualizar"_s);
    m_reload->setToolTip(model.loading ? u"Dejar de esperar a "_s + m_service.name()
                                       : u"Volver a leer el estado de "_s + m_service.name() + u" ahora"_s);
    m_subtitle->setFullText(model.subtitle);

    // The subtitle and the loading flag are left out because they have been applied above. A tick
    // that only moves "actualizado hace…" therefore keeps the body's widgets. m_drawn forces the
    // first build, when m_shown is still a default model that could happen to equal the new one.
    const bool bodyChanged = !m_drawn || model.connected != m_shown.connected || model.error != m_shown.error
        || model.tiles != m_shown.tiles || model.lower != m_shown.lower;
    // Must come after the comparison, which needs the old model, and before rebuildBody(), which
    // reads the new one from here.
    m_shown = model;
    m_drawn = true;
    if (bodyChanged)
        rebuildBody();
    else
        update();
}

void ProductionView::rebuildBody()
{
    // Redraws are posted, so no click inside the old body is still running.
    delete m_body;
    // Cleared at once, as the early return below would otherwise leave a dangling pointer for the
    // next delete. Deleting null, as on the first build, does nothing.
    m_body = nullptr;
    if (!m_shown.shown)
        return;
    m_body = new QWidget;
    m_body->setObjectName(u"body"_s);
    auto *stack = Box::column(m_body, 20);
    // An unconnected service gets its card alone, whatever tiles or error the model carries.
    if (!m_shown.connected) {
        auto *card = new ServiceCard(m_state, m_service, true, m_body);
        card->setMaximumWidth(320);
        stack->addWidget(card, 0, Qt::AlignLeft);
    } else {
        // An error is added above the tiles and does not replace them, so what was read earlier
        // can stay visible. The grid is skipped when there are no tiles; the lower view is added
        // in either case.
        if (m_shown.error)
            stack->addWidget(errorLine(*m_shown.error, m_body));
        if (!m_shown.tiles.isEmpty()) {
            auto *grid = new TileGrid(m_body);
            grid->setObjectName(u"tiles"_s);
            for (const ServiceTile &tile : m_shown.tiles)
                grid->add(new ProductionTile(m_state, tile));
            stack->addWidget(grid);
        }
        stack->addWidget(new ProductionLowerView(m_state, m_shown.lower, m_body));
    }
    // Index 1 lies between the header at 0 and the closing stretch. It stays right on each rebuild
    // because deleting the old body also took it out of the layout.
    m_page->insertWidget(1, m_body);
}

} // namespace tavorn
