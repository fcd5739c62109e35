#include "ui/window/MainWindowSheets.h"

#include "app/AppState.h"
#include "ui/window/MainView.h"
#include "ui/window/MainWindowAlerts.h"
#include "ui/window/SheetPresenter.h"
#include "ui/window/SheetViews.h"
#include "ui/window/StateTask.h"

#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString shown = u"shown"_s;

std::optional<QString> whenSet(bool flag)
{
    return flag ? std::optional<QString>(shown) : std::nullopt;
}

// A bool property of AppState bound to a sheet.
struct FlagSheet
{
    const char *name;
    const bool &(AppState::*flag)() const;
    void (AppState::*setFlag)(const bool &);
    void (AppState::*changed)();
    QWidget *(*content)(AppState &);
};

SheetPresenter *attach(MainView &view, AppState &state, const FlagSheet &sheet)
{
    auto *presenter = new SheetPresenter(
        &view, QString::fromLatin1(sheet.name), [&state, sheet] { return whenSet((state.*sheet.flag)()); },
        [&state, sheet] { (state.*sheet.setFlag)(false); },
        [&state, sheet](QWidget *window) { return makeSheet(window, sheet.content(state)); });
    QObject::connect(&state, sheet.changed, presenter, &SheetPresenter::refresh);
    return presenter;
}

} // namespace

void pageSearchSelected(AppState &state, const PageSummary &page)
{
    state.setShowingSearch(false);
    startStateTask(state, [id = page.id](AppState &s) { return s.open(id); });
}

void pageSearchCancelled(AppState &state)
{
    state.setShowingSearch(false);
}

QList<SheetPresenter *> attachMainWindowSheets(MainView &view, AppState &state)
{
    QList<SheetPresenter *> presenters;

    auto *newProduct = new SheetPresenter(
        &view, u"newProduct"_s, [&view] { return whenSet(view.showingNewProduct()); },
        [&view] { view.setShowingNewProduct(false); },
        [&view, &state](QWidget *window) {
            return makeSheet(window, SheetViews::newProduct(state, [&view] { view.setShowingNewProduct(false); }));
        });
    QObject::connect(&view, &MainView::showingNewProductChanged, newProduct, &SheetPresenter::refresh);
    presenters << newProduct;

    auto *connecting = new SheetPresenter(
        &view, u"connecting"_s,
        [&state]() -> std::optional<QString> {
            if (const auto service = state.connecting())
                return service->rawValue();
            return std::nullopt;
        },
        [&state] { state.setConnecting(std::nullopt); },
        [&state](QWidget *window) { return makeSheet(window, SheetViews::service(state, *state.connecting())); });
    QObject::connect(&state, &AppState::connectingChanged, connecting, &SheetPresenter::refresh);
    presenters << connecting;

    presenters << attach(view, state,
                         {"agentAccess", &AppState::showingAgentAccess, &AppState::setShowingAgentAccess,
                          &AppState::showingAgentAccessChanged, SheetViews::agentAccess});
    presenters << attach(view, state,
                         {"aiSettings", &AppState::showingAISettings, &AppState::setShowingAISettings,
                          &AppState::showingAISettingsChanged, SheetViews::aiSettings});

    auto *build = new SheetPresenter(
        &view, u"build"_s,
        [&state]() -> std::optional<QString> {
            if (const auto &brief = state.buildBrief())
                return brief->id.toString();
            return std::nullopt;
        },
        [&state] { state.setBuildBrief(std::nullopt); },
        [&state](QWidget *window) { return makeSheet(window, SheetViews::build(state, *state.buildBrief())); });
    QObject::connect(&state, &AppState::buildBriefChanged, build, &SheetPresenter::refresh);
    presenters << build;

    presenters << attach(view, state,
                         {"interview", &AppState::showingInterview, &AppState::setShowingInterview,
                          &AppState::showingInterviewChanged, SheetViews::interview});
    presenters << attach(view, state,
                         {"requestChange", &AppState::showingRequestChange, &AppState::setShowingRequestChange,
                          &AppState::showingRequestChangeChanged, SheetViews::requestChange});
    presenters << attach(view, state,
                         {"documentWithAI", &AppState::showingDocumentWithAI, &AppState::setShowingDocumentWithAI,
                          &AppState::showingDocumentWithAIChanged, SheetViews::documentWithAI});

    auto *search = new SheetPresenter(
        &view, u"search"_s, [&state] { return whenSet(state.showingSearch()); },
        [&state] { state.setShowingSearch(false); },
        [&state](QWidget *window) {
            return makeSheet(window,
                             SheetViews::pageSearch(
                                 state, u"Ir a una página"_s, [&state] { return state.allPages(); },
                                 [&state](const PageSummary &page) { pageSearchSelected(state, page); },
                                 [&state] { pageSearchCancelled(state); }));
        });
    QObject::connect(&state, &AppState::showingSearchChanged, search, &SheetPresenter::refresh);
    presenters << search;

    auto *deletion = new SheetPresenter(
        &view, u"pageToDelete"_s,
        [&state]() -> std::optional<QString> {
            if (const auto &page = state.pageToDelete())
                return page->id.toString();
            return std::nullopt;
        },
        [&state] { state.setPageToDelete(std::nullopt); },
        [&state](QWidget *window) { return makeDeleteConfirmation(window, state, *state.pageToDelete()); });
    QObject::connect(&state, &AppState::pageToDeleteChanged, deletion, &SheetPresenter::refresh);
    presenters << deletion;

    auto *signOut = new SheetPresenter(
        &view, u"confirmSignOut"_s, [&state] { return whenSet(state.confirmSignOut()); },
        [&state] { state.setConfirmSignOut(false); },
        [&state](QWidget *window) { return makeSignOutConfirmation(window, state); });
    QObject::connect(&state, &AppState::confirmSignOutChanged, signOut, &SheetPresenter::refresh);
    presenters << signOut;

    auto *error = new SheetPresenter(
        &view, u"errorMessage"_s,
        // Each new message is its own alert.
        [&state] { return state.errorMessage(); }, [&state] { state.setErrorMessage(std::nullopt); },
        [&state](QWidget *window) { return makeErrorAlert(window, state.errorMessage().value_or(QString())); });
    QObject::connect(&state, &AppState::errorMessageChanged, error, &SheetPresenter::refresh);
    presenters << error;

    return presenters;
}

} // namespace tavorn
