#pragma once

#include "app/AppScreen.h"
#include "model/ColorPair.h"
#include "model/PageSummary.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tavorn {

class AppState;

// What the user opened by hand in the sidebar; kept for the life of the
// window only. The key of a named area is its name, that of the row of pages
// without an area the empty string.
struct SidebarExpansion
{
    QSet<QString> expanded;
    bool olderExpanded = false;
};

// What the full sidebar lists, derived afresh from AppState on every redraw.
namespace SidebarModel {

// No page is open and the screen is `screen`.
bool isScreen(const AppState &state, const AppScreen &screen);
// No page is open and the screen is research or one of its questions.
bool isResearch(const AppState &state);
// Top-level pages of the research area titled "Pregunta · …".
int researchQuestionCount(const AppState &state);

struct ScreenEntry
{
    QString text;
    QString symbol;
    QString help;
    AppScreen screen;
    // Shown only above zero; none for entries without a count.
    std::optional<int> count;
    bool selected = false;
};
// "Resumen", "Ideas", "Tablero" (once the product has pages), "Research".
QList<ScreenEntry> screenEntries(const AppState &state);

QString areaKey(const std::optional<QString> &area);
AppScreen areaScreen(const std::optional<QString> &area);
bool isOpen(const AppState &state, const SidebarExpansion &expansion, const std::optional<QString> &area);
// The disclosure: opens a closed row; folds an open one and, when the open
// page lies in it, closes the page onto the area's screen.
void toggle(AppState &state, SidebarExpansion &expansion, const std::optional<QString> &area);
// The area button: shows the area's screen and keeps the row open.
void showArea(AppState &state, SidebarExpansion &expansion, const std::optional<QString> &area);

struct AreaRow
{
    // None: the row of pages without an area.
    std::optional<QString> area;
    QString label;
    int count = 0;
    bool open = false;
    bool selected = false;
    QString help;
    QString disclosureHelp;
    QString disclosureName;
    // Listed under the row while it is open.
    QList<PageSummary> pages;
};
// The areas section is shown once the product has a page.
bool showsAreas(const AppState &state);
// One row per area, then "Sin área" while some page has none.
QList<AreaRow> areaRows(const AppState &state, const SidebarExpansion &expansion);

QString pageRowHelp(const PageSummary &page);

struct Versions
{
    QList<PageSummary> current;
    QList<PageSummary> older;
    bool olderOpen = false;
    // The older rows listed while open: the first eight.
    QList<PageSummary> olderShown;
    // "Ver todas (<total>)" after them, from nine older versions on.
    bool showsAll = false;
    int total = 0;
    // The "+" beside the title: none once a GitHub repository writes them.
    bool showsPlus = false;
    std::optional<QUuid> liveID;
};
Versions versions(const AppState &state, const SidebarExpansion &expansion);
// "Anteriores": folds (closing an older version that is open) or opens.
void toggleOlder(AppState &state, SidebarExpansion &expansion);
QString olderHelp(bool olderOpen);

ColorPair versionDot(const PageSummary &page, const std::optional<QUuid> &liveID);
QString versionNote(const PageSummary &page, const std::optional<QUuid> &liveID);
// The title, or "Sin nombre" when blank.
QString versionTitle(const PageSummary &page);
QString versionHelp(const PageSummary &page);

} // namespace SidebarModel

} // namespace tavorn
