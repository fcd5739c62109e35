#pragma once

#include "model/PageStatus.h"
#include "model/PageSummary.h"
#include "pm/PMInsight.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;
class UserDefaults;
struct GitHubPull;

// What the board of phases shows, computed from the state without widgets:
// which specs are on it and in which phase, the header's count, the open
// pull requests by the codes they cite and the inbox of insights. The
// rules are plain functions that the view and its tests share.
struct PhaseBoard
{
    // What the header narrows the board to; each screen starts with none.
    struct Filter
    {
        // Absent: every area; the empty text: only specs without an area;
        // any other text: only specs of exactly that area.
        std::optional<QString> areaFilter;
        QString query;
        bool onlyChanges = false;
        friend bool operator==(const Filter &, const Filter &) = default;
    };

    // One list per phase column, in the order of columns(); each in board
    // order.
    QList<QList<PageSummary>> phases;
    qsizetype count = 0;
    QHash<QString, int> pulls;
    QList<PMInsight> inbox;
    bool doneCollapsed = true;

    static PhaseBoard of(const AppState &state, const Filter &filter);
    friend bool operator==(const PhaseBoard &, const PhaseBoard &) = default;

    // The phases of a spec, research to launched.
    static QList<PageStatus> columns();

    // The specs on the board: specs only, matching the filter, the most
    // recently edited first (ties keep the state's order).
    static QList<PageSummary> boardPages(const AppState &state, const Filter &filter);
    // The query without spaces and tabs at either end; empty filters nothing.
    static QString searchText(const QString &query);
    // The title or the code contains the search text, ignoring case.
    static bool matchesSearch(const PageSummary &page, const QString &searchText);
    static bool inArea(const PageSummary &page, const std::optional<QString> &areaFilter);
    // The clear button shows for any typed text, blanks included.
    static bool showsClearButton(const QString &query) { return !query.isEmpty(); }
    // "1 spec", "<n> specs".
    static QString countText(qsizetype count);

    // The phase columns shown open plus the inbox.
    static int openColumns(bool doneCollapsed, bool showsInbox);
    // Every open column's width (and the inbox's) in a board area
    // `boardWidth` wide: an even share between 220 and 340.
    static double columnWidth(double boardWidth, bool doneCollapsed, bool showsInbox);

    // Upper-case page code to the number of the first open pull request
    // whose title, body or branch cites it; codes are compared as written
    // (S-07 is not S-7).
    static QHash<QString, int> pullsByCode(const QList<GitHubPull> &openPulls);
    // The same, of the selected product's production snapshot; empty
    // without one or without its GitHub part.
    static QHash<QString, int> pullsByCode(const AppState &state);

    // The area a quick idea gets: the filtered area, none under "Sin área".
    static std::optional<QString> newIdeaArea(const std::optional<QString> &areaFilter);
    // The area menu's label: the area, "Sin área" or "Todas las áreas".
    static QString areaLabel(const std::optional<QString> &areaFilter);

    // "boardDoneCollapsed": the launched column is folded, on when absent.
    static const QString doneCollapsedKey;
    static bool doneCollapsedSetting(const UserDefaults &defaults);
    static void setDoneCollapsedSetting(UserDefaults &defaults, bool collapsed);
};

} // namespace tavorn
