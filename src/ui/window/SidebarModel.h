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

// What the full sidebar lists, derived afresh from AppState. The sidebar
// compares the rows with those it shows and rebuilds its widgets only when
// they differ.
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

    bool operator==(const ScreenEntry &) const = default;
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

// A page listed under an open area.
struct PageRow
{
    QUuid id;
    PageKind kind;
    // "S-7"; empty without a number.
    QString code;
    QString title;
    QString help;
    bool selected = false;

    bool operator==(const PageRow &) const = default;
};
PageRow pageRow(const AppState &state, const PageSummary &page);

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
    QList<PageRow> pages;

    bool operator==(const AreaRow &) const = default;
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

struct VersionRow
{
    QUuid id;
    QString title;
    ColorPair dot;
    QString note;
    QString help;
    bool selected = false;

    bool operator==(const VersionRow &) const = default;
};

// The versions section as drawn; shown while `total` is above zero.
struct VersionRows
{
    int total = 0;
    bool showsPlus = false;
    QList<VersionRow> current;
    // "Anteriores" and its count, while some version is older.
    int olderCount = 0;
    bool olderOpen = false;
    QList<VersionRow> olderShown;
    bool showsAll = false;
    // The list of every version is the screen shown.
    bool allSelected = false;

    bool operator==(const VersionRows &) const = default;
};
VersionRows versionRows(const AppState &state, const SidebarExpansion &expansion);

// Everything the full sidebar lists between the product row and the footer.
struct Rows
{
    QList<ScreenEntry> screens;
    bool showsAreas = false;
    QList<AreaRow> areas;
    VersionRows versions;

    bool operator==(const Rows &) const = default;
};
Rows rows(const AppState &state, const SidebarExpansion &expansion);

} // namespace SidebarModel

} // namespace tavorn
