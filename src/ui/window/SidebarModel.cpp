/*
 * Derives what the sidebar lists from AppState and from what the user opened by hand. rows()
 * gathers the screens, areas and versions, and nothing is cached, so each call reflects the state
 * at that moment. An area or the older versions also count as open while they hold the open page,
 * whatever SidebarExpansion says. That is why toggle() and toggleOlder() may change the screen as
 * well as the expansion.
 */
#include "ui/window/SidebarModel.h"

#include "app/AppState.h"
#include "platform/Text.h"
#include "research/ResearchState.h"
#include "ui/style/Theme.h"

using namespace Qt::StringLiterals;

namespace tavorn::SidebarModel {

namespace {

constexpr int olderListed = 8;

// Empty both when nothing is selected and when the selected id is not among state.pages().
std::optional<PageSummary> openPage(const AppState &state)
{
    if (!state.selectedPageID())
        return std::nullopt;
    for (const PageSummary &page : state.pages()) {
        if (page.id == *state.selectedPageID())
            return page;
    }
    return std::nullopt;
}

// Open by hand, or holding the open page.
bool isOpen(const SidebarExpansion &expansion, const std::optional<QString> &area,
            const std::optional<PageSummary> &open)
{
    if (expansion.expanded.contains(areaKey(area)))
        return true;
    // An open version or idea opens no area, even if it has one.
    if (!open || open->kind == PageKind::changelog || open->status.isIdea())
        return false;
    // Both sides are optional, so a page without an area matches the group without one.
    return open->area == area;
}

} // namespace

// A selected page wins over the screen: while one is open no screen row is marked, whatever
// screen() holds.
bool isScreen(const AppState &state, const AppScreen &screen)
{
    return !state.selectedPageID() && state.screen() == screen;
}

bool isResearch(const AppState &state)
{
    if (state.selectedPageID())
        return false;
    // Compares the type rather than the whole screen, so the Research row stays marked while a
    // single question is shown.
    const auto type = state.screen().type();
    return type == AppScreen::Case::research || type == AppScreen::Case::researchQuestion;
}

int researchQuestionCount(const AppState &state)
{
    return int(state.research().researchQuestions().size());
}

QList<ScreenEntry> screenEntries(const AppState &state)
{
    const bool hasPages = !state.pages().isEmpty();
    QList<ScreenEntry> entries;
    entries.append({u"Resumen"_s, u"square.text.square"_s,
                    u"Portada del producto: lo que está en marcha, por decidir y los últimos cambios"_s,
                    AppScreen::home(), std::nullopt, isScreen(state, AppScreen::home())});
    entries.append({u"Ideas"_s, u"lightbulb"_s, u"Ideas apuntadas que aún no son specs"_s, AppScreen::ideas(),
                    int(state.ideas().size()), isScreen(state, AppScreen::ideas())});
    // The board is listed only once there are pages, between Ideas and Research; the other three
    // entries are there in any case.
    if (hasPages) {
        entries.append({u"Tablero"_s, u"rectangle.split.3x1"_s,
                        u"Las specs en columnas por estado, de idea a hecha; arrastra para cambiarlas de estado"_s,
                        AppScreen::board(), std::nullopt, isScreen(state, AppScreen::board())});
    }
    entries.append({u"Research"_s, u"person.2.wave.2"_s,
                    u"Lo que quieres saber de quien usará tu producto: conversaciones y lo que has aprendido"_s,
                    AppScreen::research(), researchQuestionCount(state), isResearch(state)});
    return entries;
}

// The key under which an area is kept in SidebarExpansion::expanded. Reading, inserting and
// removing must all go through it, or the group without an area would not be found again.
QString areaKey(const std::optional<QString> &area)
{
    return area.value_or(QString());
}

AppScreen areaScreen(const std::optional<QString> &area)
{
    return area ? AppScreen::area(*area) : AppScreen::noArea();
}

// Looks up the open page on each call; areaRows() uses the inner overload instead, to look it up
// once for all its rows.
bool isOpen(const AppState &state, const SidebarExpansion &expansion, const std::optional<QString> &area)
{
    return isOpen(expansion, area, openPage(state));
}

void toggle(AppState &state, SidebarExpansion &expansion, const std::optional<QString> &area)
{
    if (!isOpen(state, expansion, area)) {
        expansion.expanded.insert(areaKey(area));
        return;
    }
    // Removing the key is not enough when the area holds the open page, since isOpen() would still
    // report it open; the state is therefore sent to the area's own screen too.
    expansion.expanded.remove(areaKey(area));
    const auto page = openPage(state);
    if (page && page->area == area)
        state.show(areaScreen(area));
}

// Unlike toggle(), this only ever opens: calling it again leaves the area open.
void showArea(AppState &state, SidebarExpansion &expansion, const std::optional<QString> &area)
{
    state.show(areaScreen(area));
    expansion.expanded.insert(areaKey(area));
}

bool showsAreas(const AppState &state)
{
    return !state.pages().isEmpty();
}

QList<AreaRow> areaRows(const AppState &state, const SidebarExpansion &expansion)
{
    QList<AreaRow> rows;
    const auto open = openPage(state);
    auto add = [&](const std::optional<QString> &area, const QList<PageSummary> &pages) {
        AreaRow row;
        row.area = area;
        row.label = area.value_or(u"Sin área"_s);
        // Counts all the area's pages, also while the row is closed and row.pages stays empty.
        row.count = int(pages.size());
        row.open = isOpen(expansion, area, open);
        row.selected = isScreen(state, areaScreen(area));
        row.help = area ? u"Todas las páginas del área "_s + *area : u"Páginas que aún no tienen área"_s;
        row.disclosureHelp = row.open ? u"Plegar el área"_s : u"Ver las páginas del área"_s;
        row.disclosureName = row.open ? u"Plegar"_s : u"Desplegar"_s;
        if (row.open) {
            for (const PageSummary &page : pages)
                row.pages.append(pageRow(state, page));
        }
        rows.append(row);
    };
    // Named areas keep the order of state.areas() and get a row even with no pages; the group
    // without an area comes last, and only if it has pages.
    for (const QString &name : state.areas())
        add(name, state.areaPages(name));
    const QList<PageSummary> withoutArea = state.areaPages(std::nullopt);
    if (!withoutArea.isEmpty())
        add(std::nullopt, withoutArea);
    return rows;
}

PageRow pageRow(const AppState &state, const PageSummary &page)
{
    // With nothing selected the optional is empty and equals no id, so no row is marked.
    return {page.id,    page.kind,         page.code().value_or(QString()),
            page.title, pageRowHelp(page), state.selectedPageID() == page.id};
}

QString pageRowHelp(const PageSummary &page)
{
    return page.kind.label() + u" · clic derecho para cambiar tipo, estado o área"_s;
}

// Splits the versions into current ones (drafts and the live one) and older ones. With 11
// versions, one of them a draft and another live, current has 2 and older 9; opened, the older
// list shows 8 and showsAll is true.
Versions versions(const AppState &state, const SidebarExpansion &expansion)
{
    Versions result;
    const QList<PageSummary> all = state.versions();
    result.total = int(all.size());
    result.liveID = state.liveVersionID();
    QSet<QUuid> currentIDs;
    for (const PageSummary &version : all) {
        if (version.status == PageStatus::draft || version.id == result.liveID)
            currentIDs.insert(version.id);
    }
    // With neither a draft nor a live version, the first one stands as current, so current is
    // empty only when there are no versions at all.
    if (currentIDs.isEmpty() && !all.isEmpty())
        currentIDs.insert(all.first().id);
    // One pass over the whole list keeps the order of state.versions() in both halves.
    for (const PageSummary &version : all)
        (currentIDs.contains(version.id) ? result.current : result.older).append(version);

    result.olderOpen = expansion.olderExpanded;
    // An older version that is open on screen opens the list without touching olderExpanded.
    if (!result.olderOpen && state.selectedPageID()) {
        for (const PageSummary &version : std::as_const(result.older))
            result.olderOpen = result.olderOpen || version.id == *state.selectedPageID();
    }
    if (result.olderOpen) {
        result.olderShown = result.older.mid(0, olderListed);
        result.showsAll = result.older.size() > olderListed;
    }
    const auto product = state.selectedProduct();
    // True with no product selected, or with one that has no githubRepo.
    result.showsPlus = !product || !product->githubRepo;
    return result;
}

void toggleOlder(AppState &state, SidebarExpansion &expansion)
{
    // Read before the expansion changes, since olderOpen may come from the selected page rather
    // than from olderExpanded.
    const Versions now = versions(state, expansion);
    if (!now.olderOpen) {
        expansion.olderExpanded = true;
        return;
    }
    expansion.olderExpanded = false;
    const auto open = state.selectedPageID();
    // Searches all the older versions, not just the ones listed, because any of them being
    // selected would hold the list open. Showing the changelog screen moves away from it.
    for (const PageSummary &version : now.older) {
        if (open && version.id == *open) {
            state.show(AppScreen::kind(PageKind::changelog));
            break;
        }
    }
}

QString olderHelp(bool olderOpen)
{
    return olderOpen ? u"Plegar las versiones anteriores"_s : u"Ver las versiones anteriores y lo que trajo cada una"_s;
}

ColorPair versionDot(const PageSummary &page, const std::optional<QUuid> &liveID)
{
    // Draft is tested before live, so a draft that is also live counts as a draft; versionNote()
    // uses the same order, which keeps dot and note in agreement.
    if (page.status == PageStatus::draft)
        return Theme::accent;
    if (page.id == liveID)
        return Theme::green;
    return Theme::dim;
}

QString versionNote(const PageSummary &page, const std::optional<QUuid> &liveID)
{
    if (page.status == PageStatus::draft)
        return u"en camino"_s;
    if (page.id == liveID)
        return u"en producción"_s;
    return {};
}

QString versionTitle(const PageSummary &page)
{
    // Only the test trims: a title with blanks around its text is returned as it is.
    return Text::trimBlanks(page.title).isEmpty() ? u"Sin nombre"_s : page.title;
}

QString versionHelp(const PageSummary &page)
{
    return u"Abrir la versión "_s + page.title + u" y lo que trae · clic derecho para más opciones"_s;
}

VersionRows versionRows(const AppState &state, const SidebarExpansion &expansion)
{
    // Worked out once, so every row is built against the same liveID.
    const Versions shown = versions(state, expansion);
    auto row = [&](const PageSummary &page) {
        return VersionRow{page.id,
                          versionTitle(page),
                          versionDot(page, shown.liveID),
                          versionNote(page, shown.liveID),
                          versionHelp(page),
                          state.selectedPageID() == page.id};
    };
    VersionRows result;
    result.total = shown.total;
    result.showsPlus = shown.showsPlus;
    for (const PageSummary &page : shown.current)
        result.current.append(row(page));
    // The number of all older versions, which can exceed the rows in olderShown.
    result.olderCount = int(shown.older.size());
    result.olderOpen = shown.olderOpen;
    for (const PageSummary &page : shown.olderShown)
        result.olderShown.append(row(page));
    result.showsAll = shown.showsAll;
    result.allSelected = isScreen(state, AppScreen::kind(PageKind::changelog));
    return result;
}

Rows rows(const AppState &state, const SidebarExpansion &expansion)
{
    Rows result;
    result.screens = screenEntries(state);
    result.showsAreas = showsAreas(state);
    // Without pages the areas stay empty, while the screens and versions are filled either way.
    if (result.showsAreas)
        result.areas = areaRows(state, expansion);
    result.versions = versionRows(state, expansion);
    return result;
}

} // namespace tavorn::SidebarModel
