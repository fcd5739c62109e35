/*
 * Maps each screen case to the function that builds its view, through a table indexed by the
 * numeric value of AppScreen::Case. The factories share one signature so that they fit the table,
 * and those that need more than the state read it from the screen's payload. The table also
 * records whether a new payload calls for a new view. PanelContent::sameView combines that flag
 * with the page ids to tell whether the view on display can stay.
 */
#include "ui/window/ScreenViews.h"

#include "app/AppState.h"
#include "design/DesignFileView.h"
#include "editor/PageEditorView.h"
#include "home/ProductHome.h"
#include "pages/AreaListView.h"
#include "pages/IdeasListView.h"
#include "pages/KindListView.h"
#include "research/QuestionView.h"
#include "research/ResearchView.h"
#include "services/connections/ConnectServicesView.h"
#include "services/metrics/MetricsServiceView.h"
#include "services/production/ProductionView.h"
#include "sketches/SketchGalleryView.h"
#include "tasks/BoardView.h"
#include "workshop/WorkshopView.h"

#include <array>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

QWidget *home(AppState &state, const AppScreen &, QWidget *parent)
{
    return new ProductHome(state, parent);
}

QWidget *connectServices(AppState &state, const AppScreen &, QWidget *parent)
{
    return new ConnectServicesView(state, parent);
}

QWidget *sketches(AppState &state, const AppScreen &, QWidget *parent)
{
    return new SketchGalleryView(state, parent);
}

QWidget *ideas(AppState &state, const AppScreen &, QWidget *parent)
{
    return new IdeasListView(state, parent);
}

QWidget *board(AppState &state, const AppScreen &, QWidget *parent)
{
    return new BoardView(state, parent);
}

QWidget *research(AppState &state, const AppScreen &, QWidget *parent)
{
    return new ResearchView(state, parent);
}

QWidget *noArea(AppState &state, const AppScreen &, QWidget *parent)
{
    return new AreaListView(state, std::nullopt, parent);
}

// Keyed: another service's screen is a fresh view with its own refresh.
QWidget *service(AppState &state, const AppScreen &screen, QWidget *parent)
{
    // The fallback only avoids reading an empty optional; a service screen is expected to carry
    // its service. The other payload factories do the same with an empty text, a null id or the
    // spec kind.
    const Service service = screen.payloadService().value_or(Service::github);
    if (service.isMetrics())
        return new MetricsServiceView(state, service, parent);
    return new ProductionView(state, service, parent);
}

QWidget *design(AppState &state, const AppScreen &screen, QWidget *parent)
{
    return new DesignFileView(state, screen.payloadText().value_or(QString()), parent);
}

QWidget *researchQuestion(AppState &state, const AppScreen &screen, QWidget *parent)
{
    return new QuestionView(state, screen.payloadPageID().value_or(QUuid()), parent);
}

// Keyed: another workshop starts with fresh view state.
QWidget *workshop(AppState &state, const AppScreen &screen, QWidget *parent)
{
    return new WorkshopView(state, screen.payloadPageID().value_or(QUuid()), parent);
}

// Not keyed: one list follows every kind screen.
QWidget *kind(AppState &state, const AppScreen &screen, QWidget *parent)
{
    auto *view = new KindListView(state, screen.payloadKind().value_or(PageKind::spec), parent);
    // The view is the connection's context, so the handler ends with it. A change to a screen
    // without a kind leaves the list on its last one.
    QObject::connect(&state, &AppState::screenChanged, view, [view, &state] {
        if (const auto kind = state.screen().payloadKind())
            view->setKind(*kind);
    });
    return view;
}

QWidget *area(AppState &state, const AppScreen &screen, QWidget *parent)
{
    // The optional is passed on as it is: without a text, this would build the same list as
    // noArea.
    return new AreaListView(state, screen.payloadText(), parent);
}

using Case = AppScreen::Case;

// Indexed by AppScreen::Case.
constexpr std::array<ScreenView, 13> views = {{
    {home, false},
    {connectServices, false},
    {service, true},
    {design, true},
    {sketches, false},
    {ideas, false},
    {board, false},
    {research, false},
    {researchQuestion, true},
    {workshop, true},
    {kind, false},
    {area, true},
    {noArea, false},
}};

// Catches a case added without a row as long as noArea stays last: its value must be 12 for 13
// rows. Two rows in the wrong order go unnoticed, so keep them in the enum's order.
static_assert(int(Case::noArea) == int(views.size()) - 1);

} // namespace

const ScreenView &screenView(AppScreen::Case screen)
{
    return views[size_t(screen)];
}

QWidget *makePageEditor(AppState &state, const QUuid &pageID, QWidget *parent)
{
    return new PageEditorView(state, pageID, parent);
}

bool PanelContent::sameView(const PanelContent &shown, const PanelContent &next)
{
    // An open page outranks the screen. If only one side has a page, the optionals differ and the
    // view is rebuilt, even when both screens are equal.
    if (shown.pageID || next.pageID)
        return shown.pageID == next.pageID;
    if (shown.screen.type() != next.screen.type())
        return false;
    // Going from one kind to another keeps the list, which follows by itself; going from one area
    // to another does not, as area is keyed.
    return !screenView(next.screen.type()).keyedByPayload || shown.screen == next.screen;
}

bool screenHasHeader(const AppScreen &screen, bool productHasPages)
{
    return screen.type() != AppScreen::Case::home || productHasPages;
}

} // namespace tavorn
