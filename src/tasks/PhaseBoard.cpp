/*
 * Computes everything the board of phases shows as one comparable value, with no widgets involved.
 * of() filters and sorts the specs first, then deals them out to the phases, so each column
 * inherits the overall order. The filter narrows only the specs and their count; pull requests and
 * inbox come from the state whole. The remaining functions are the rules behind these steps, the
 * column widths and the setting for the folded column.
 */
#include "tasks/PhaseBoard.h"

#include "app/AppState.h"
#include "github/GitHubRecords.h"
#include "github/ReleaseText.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "pm/PMState.h"
#include "services/production/ProductionState.h"
#include "tasks/BoardView.h"
#include "workshop/WorkshopState.h"

#include <algorithm>
#include <limits>

namespace tavorn {

const QString PhaseBoard::doneCollapsedKey = u"boardDoneCollapsed"_s;

PhaseBoard PhaseBoard::of(const AppState &state, const Filter &filter)
{
    PhaseBoard board;
    const QList<PageStatus> statuses = columns();
    // Sized up front, so a phase without specs still has its empty list and indexes match
    // columns().
    board.phases.resize(statuses.size());
    const QList<PageSummary> pages = boardPages(state, filter);
    board.count = pages.size();
    for (const PageSummary &page : pages) {
        // A status that is not among the columns gives -1, which must not be used as an index.
        const qsizetype column = statuses.indexOf(page.status);
        if (column >= 0)
            board.phases[column].append(page);
    }
    board.pulls = pullsByCode(state);
    board.inbox = state.pm().inboxInsights();
    board.doneCollapsed = doneCollapsedSetting(state.defaults());
    return board;
}

QList<PageStatus> PhaseBoard::columns()
{
    return PageKind(PageKind::spec).statuses();
}

QList<PageSummary> PhaseBoard::boardPages(const AppState &state, const Filter &filter)
{
    const QString search = searchText(filter.query);
    const QList<PageSummary> all = state.pages();
    QList<PageSummary> pages;
    pages.reserve(all.size());
    for (const PageSummary &page : all) {
        // Cheapest first: the change test reads the page's local text.
        if (page.kind != PageKind::spec || !inArea(page, filter.areaFilter) || !matchesSearch(page, search))
            continue;
        if (filter.onlyChanges && !state.workshop().isChange(page))
            continue;
        pages.append(page);
    }
    // The sort has to be stable: specs edited at the same moment would otherwise be free to swap
    // places between two computations, and the boards would compare as different.
    std::stable_sort(pages.begin(), pages.end(),
                     [](const PageSummary &a, const PageSummary &b) { return a.editedAt > b.editedAt; });
    return pages;
}

QString PhaseBoard::searchText(const QString &query)
{
    return Text::trimBlanks(query);
}

bool PhaseBoard::matchesSearch(const PageSummary &page, const QString &searchText)
{
    if (searchText.isEmpty() || page.title.contains(searchText, Qt::CaseInsensitive))
        return true;
    // A page without a code can match by title only.
    const std::optional<QString> code = page.code();
    return code && code->contains(searchText, Qt::CaseInsensitive);
}

bool PhaseBoard::inArea(const PageSummary &page, const std::optional<QString> &areaFilter)
{
    if (!areaFilter)
        return true;
    // The empty filter stands for "no area", yet an empty text and an absent area are not equal as
    // optionals, so this case needs its own test. A page whose area is an empty text matches
    // through the comparison below.
    if (areaFilter->isEmpty() && !page.area)
        return true;
    return page.area == areaFilter;
}

// Only exactly one is singular; none gives "0 specs".
QString PhaseBoard::countText(qsizetype count)
{
    return count == 1 ? u"1 spec"_s : u"%1 specs"_s.arg(count);
}

int PhaseBoard::openColumns(bool doneCollapsed, bool showsInbox)
{
    const int phases = int(columns().size()) - (doneCollapsed ? 1 : 0);
    return phases + (showsInbox ? 1 : 0);
}

// The folded column takes its own width and one gap off the board, then the open ones share what
// is left after the gaps between them: four open columns have three gaps. A share of 200 becomes
// 220, so the columns together can be wider than the board; one of 400 becomes 340. At least one
// column must be open, as their number is the divisor.
double PhaseBoard::columnWidth(double boardWidth, bool doneCollapsed, bool showsInbox)
{
    const int open = openColumns(doneCollapsed, showsInbox);
    const double folded = doneCollapsed ? BoardView::collapsedWidth + BoardView::spacing : 0;
    const double share = (boardWidth - 32 - folded - BoardView::spacing * (open - 1)) / open;
    return std::max(220.0, std::min(340.0, share));
}

// The order of `openPulls` decides: if 12 comes before 15 and both cite a code, the code keeps 12.
QHash<QString, int> PhaseBoard::pullsByCode(const QList<GitHubPull> &openPulls)
{
    QHash<QString, int> pulls;
    for (const GitHubPull &pull : openPulls) {
        // A number past what a card can show names no pull request of ours.
        if (pull.number <= 0 || pull.number > std::numeric_limits<int>::max())
            continue;
        // The blanks keep the parts from running together: a title ending in "S-1" before a body
        // starting with "2" would otherwise read as "S-12".
        const QString text = pull.title + u' ' + pull.body.value_or(QString()) + u' ' + pull.headRef;
        for (const QString &code : ReleaseText::codes(text)) {
            // "s-07" and "S-07" share one entry; a lookup must use the upper-case form too.
            const QString key = code.toUpper();
            if (!pulls.contains(key))
                pulls.insert(key, int(pull.number));
        }
    }
    return pulls;
}

QHash<QString, int> PhaseBoard::pullsByCode(const AppState &state)
{
    const std::optional<Product> product = state.selectedProduct();
    if (!product)
        return {};
    const ProductionState::SnapshotByProduct &snapshots = state.production().production();
    // The product may have no snapshot yet, or one without a GitHub part; both end as an empty
    // map, the same as no open pull request.
    const auto snapshot = snapshots.constFind(product->id);
    if (snapshot == snapshots.cend() || !snapshot->gitHub)
        return {};
    return pullsByCode(snapshot->gitHub->openPulls);
}

// The filter's empty text is a choice in the menu and not an area's name, so it must not end up as
// the new idea's area.
std::optional<QString> PhaseBoard::newIdeaArea(const std::optional<QString> &areaFilter)
{
    if (!areaFilter || areaFilter->isEmpty())
        return std::nullopt;
    return areaFilter;
}

QString PhaseBoard::areaLabel(const std::optional<QString> &areaFilter)
{
    if (!areaFilter)
        return u"Todas las áreas"_s;
    return areaFilter->isEmpty() ? u"Sin área"_s : *areaFilter;
}

bool PhaseBoard::doneCollapsedSetting(const UserDefaults &defaults)
{
    // Falls back to true, the same start value as the doneCollapsed field.
    return defaults.boolean(doneCollapsedKey, true);
}

void PhaseBoard::setDoneCollapsedSetting(UserDefaults &defaults, bool collapsed)
{
    defaults.setValue(doneCollapsedKey, collapsed);
}

} // namespace tavorn
