#include "ui/window/MainWindowSheets.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "app/StateTask.h"
#include "ui/style/SheetPresenter.h"
#include "ui/window/MainView.h"
#include "ui/window/MainWindowAlerts.h"
#include "ui/window/SheetViews.h"

#include <QMessageBox>

#include <variant>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// What a sheet reads and clears: the application's state, or the window for
// the sheet the window itself asks for.
struct SheetHost
{
    MainView &view;
    AppState &state;
};

// The notify signal of a sheet's property.
using Changed = std::variant<void (SheetRequests::*)(), void (MainView::*)()>;

using Identity = std::optional<QString>;

// One sheet, confirmation or alert of the signed-in window.
struct SheetRow
{
    // The presenter's name, by which tests find the sheet.
    const char *name;
    Changed changed;
    // Nothing while the sheet is not asked for. A flag gives one fixed
    // identity; an optional value gives its own (a service, an id, a text),
    // and a new identity replaces the sheet on screen.
    Identity (*identity)(const SheetHost &);
    // Closing the sheet, whichever way, clears its property.
    void (*clear)(const SheetHost &);
    QDialog *(*make)(const SheetHost &, QWidget *window);
};

Identity whenSet(bool flag)
{
    return flag ? Identity(u"shown"_s) : std::nullopt;
}

template <typename T, typename Key> Identity whenPresent(const std::optional<T> &value, Key key)
{
    return value ? Identity(key(*value)) : std::nullopt;
}

// Every sheet in the order it is attached. A sheet that opens from a flag of
// the sheet requests (`state.sheets()`) takes the agentAccess row as its
// pattern, one that shows a value the connecting row; its content goes in
// SheetViews.
const SheetRow sheets[] = {
    {"newProduct", &MainView::showingNewProductChanged,
     [](const SheetHost &h) { return whenSet(h.view.showingNewProduct()); },
     [](const SheetHost &h) { h.view.setShowingNewProduct(false); },
     [](const SheetHost &h, QWidget *window) {
         return makeSheet(window,
                          SheetViews::newProduct(h.state, [&view = h.view] { view.setShowingNewProduct(false); }));
     }},
    {"connecting", &SheetRequests::connectingChanged,
     [](const SheetHost &h) {
         return whenPresent(h.state.sheets().connecting(), [](Service s) { return s.rawValue(); });
     },
     [](const SheetHost &h) { h.state.sheets().setConnecting(std::nullopt); },
     [](const SheetHost &h, QWidget *window) {
         return makeSheet(window, SheetViews::service(h.state, *h.state.sheets().connecting()));
     }},
    {"agentAccess", &SheetRequests::showingAgentAccessChanged,
     [](const SheetHost &h) { return whenSet(h.state.sheets().showingAgentAccess()); },
     [](const SheetHost &h) { h.state.sheets().setShowingAgentAccess(false); },
     [](const SheetHost &h, QWidget *window) { return makeSheet(window, SheetViews::agentAccess(h.state)); }},
    {"aiSettings", &SheetRequests::showingAISettingsChanged,
     [](const SheetHost &h) { return whenSet(h.state.sheets().showingAISettings()); },
     [](const SheetHost &h) { h.state.sheets().setShowingAISettings(false); },
     [](const SheetHost &h, QWidget *window) { return makeSheet(window, SheetViews::aiSettings(h.state)); }},
    {"build", &SheetRequests::buildBriefChanged,
     [](const SheetHost &h) {
         return whenPresent(h.state.sheets().buildBrief(), [](const BuildBrief &b) { return b.id.toString(); });
     },
     [](const SheetHost &h) { h.state.sheets().setBuildBrief(std::nullopt); },
     [](const SheetHost &h, QWidget *window) {
         return makeSheet(window, SheetViews::build(h.state, *h.state.sheets().buildBrief()));
     }},
    {"interview", &SheetRequests::showingInterviewChanged,
     [](const SheetHost &h) { return whenSet(h.state.sheets().showingInterview()); },
     [](const SheetHost &h) { h.state.sheets().setShowingInterview(false); },
     [](const SheetHost &h, QWidget *window) { return makeSheet(window, SheetViews::interview(h.state)); }},
    {"requestChange", &SheetRequests::showingRequestChangeChanged,
     [](const SheetHost &h) { return whenSet(h.state.sheets().showingRequestChange()); },
     [](const SheetHost &h) { h.state.sheets().setShowingRequestChange(false); },
     [](const SheetHost &h, QWidget *window) { return makeSheet(window, SheetViews::requestChange(h.state)); }},
    {"documentWithAI", &SheetRequests::showingDocumentWithAIChanged,
     [](const SheetHost &h) { return whenSet(h.state.sheets().showingDocumentWithAI()); },
     [](const SheetHost &h) { h.state.sheets().setShowingDocumentWithAI(false); },
     [](const SheetHost &h, QWidget *window) { return makeSheet(window, SheetViews::documentWithAI(h.state)); }},
    {"search", &SheetRequests::showingSearchChanged,
     [](const SheetHost &h) { return whenSet(h.state.sheets().showingSearch()); },
     [](const SheetHost &h) { h.state.sheets().setShowingSearch(false); },
     [](const SheetHost &h, QWidget *window) {
         AppState &state = h.state;
         return makePaletteSheet(window,
                                 SheetViews::pageSearch(
                                     state, u"Ir a una página"_s, [&state] { return state.allPages(); },
                                     [&state](const PageSummary &page) { pageSearchSelected(state, page); },
                                     [&state] { pageSearchCancelled(state); }));
     }},
    {"pageToDelete", &SheetRequests::pageToDeleteChanged,
     [](const SheetHost &h) {
         return whenPresent(h.state.sheets().pageToDelete(), [](const PageSummary &p) { return p.id.toString(); });
     },
     [](const SheetHost &h) { h.state.sheets().setPageToDelete(std::nullopt); },
     [](const SheetHost &h, QWidget *window) -> QDialog * {
         return makeDeleteConfirmation(window, h.state, *h.state.sheets().pageToDelete());
     }},
    // Each new message is its own alert.
    {"errorMessage", &SheetRequests::errorMessageChanged,
     [](const SheetHost &h) { return h.state.sheets().errorMessage(); },
     [](const SheetHost &h) { h.state.sheets().setErrorMessage(std::nullopt); },
     [](const SheetHost &h, QWidget *window) -> QDialog * {
         return makeErrorAlert(window, h.state.sheets().errorMessage().value_or(QString()));
     }},
};

SheetRequests *senderOf(const SheetHost &host, void (SheetRequests::*)())
{
    return &host.state.sheets();
}

MainView *senderOf(const SheetHost &host, void (MainView::*)())
{
    return &host.view;
}

SheetPresenter *attach(const SheetHost &host, const SheetRow &row)
{
    auto *presenter = new SheetPresenter(
        &host.view, QString::fromLatin1(row.name), [host, &row] { return row.identity(host); },
        [host, &row] { row.clear(host); }, [host, &row](QWidget *window) { return row.make(host, window); });
    std::visit(
        [&](auto changed) { QObject::connect(senderOf(host, changed), changed, presenter, &SheetPresenter::refresh); },
        row.changed);
    return presenter;
}

} // namespace

void pageSearchSelected(AppState &state, const PageSummary &page)
{
    state.sheets().setShowingSearch(false);
    startStateTask(state, state.open(page.id));
}

void pageSearchCancelled(AppState &state)
{
    state.sheets().setShowingSearch(false);
}

QList<SheetPresenter *> attachMainWindowSheets(MainView &view, AppState &state)
{
    const SheetHost host{view, state};
    QList<SheetPresenter *> presenters;
    for (const SheetRow &row : sheets)
        presenters << attach(host, row);
    return presenters;
}

} // namespace tavorn
