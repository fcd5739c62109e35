/*
 * Turns the app state into the plain values the product home draws, and runs what its cards' links
 * and buttons do. `of` takes the page list once and hands that same list to the summary, the since
 * items and each card, so one model describes one moment. A card filters the pages by kind and
 * status, sorts them by small keys, counts what it found and only then cuts the rows to its limit.
 * Nothing is kept between calls. The click handlers read the state again instead of using a model
 * built earlier.
 */
#include "home/ProductHomeModel.h"

#include "app/SheetRequests.h"
#include "github/GitHubFeature.h"
#include "home/OpenQuestion.h"
#include "home/VisitsState.h"
#include "platform/RelativeDate.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The edit time as a key that sorts the newest first and pages without one
// last.
qint64 newestKey(const PageSummary &page)
{
    // Negating the time makes an ascending sort put the newest first: edits at 1000 and 2000 ms
    // become -1000 and -2000, so the second one leads. A page without a valid time gets the
    // largest key and lands behind every dated page.
    return page.editedAt.isValid() ? -page.editedAt.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
}

// The positions of `pages` in the order of `key` (ties in the given order),
// the first `limit` of them only. The keys are taken once and the pages
// stay where they are: a card of a product with thousands of pages sorts
// small numbers.
template <typename Key> std::vector<qsizetype> orderOf(const QList<PageSummary> &pages, Key key, qsizetype limit)
{
    using Keyed = std::pair<decltype(key(pages.first())), qsizetype>;
    // The index travels as the second half of the pair. It finds the page again after sorting and
    // also decides between equal keys.
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(pages.size()));
    for (qsizetype i = 0; i < pages.size(); ++i)
        keyed.emplace_back(key(pages[i]), i);
    // A limit above the page count must be capped, as the sort range may not reach past the
    // vector: limit 6 with 4 pages sorts 4.
    const auto end = keyed.begin() + std::min<qsizetype>(limit, pages.size());
    // partial_sort is not stable by itself. Ties still keep the given order because pairs with
    // equal keys compare by index next.
    std::partial_sort(keyed.begin(), end, keyed.end());
    std::vector<qsizetype> order;
    order.reserve(size_t(end - keyed.begin()));
    for (auto each = keyed.begin(); each != end; ++each)
        order.push_back(each->second);
    return order;
}

// Reorders `pages` in place. The limit is the full size, so each index comes back exactly once and
// every page can be moved out instead of copied; the emptied list is then replaced by the sorted
// one.
template <typename Key> void sortBy(QList<PageSummary> &pages, Key key)
{
    QList<PageSummary> sorted;
    sorted.reserve(pages.size());
    for (const qsizetype i : orderOf(pages, key, pages.size()))
        sorted.append(std::move(pages[i]));
    pages = std::move(sorted);
}

void newestFirst(QList<PageSummary> &pages)
{
    sortBy(pages, newestKey);
}

// The pair compares the status order first and the edit time only within one status, so an older
// page in an earlier phase stands above a newer one in a later phase.
void byPhase(QList<PageSummary> &pages)
{
    sortBy(pages, [](const PageSummary &page) { return std::pair(page.status.order(), newestKey(page)); });
}

// The `limit` pages edited last, newest first.
QList<PageSummary> newest(const QList<PageSummary> &pages, qsizetype limit)
{
    // Pages are copied here because the input stays with the caller, but only those within the
    // limit: for 3000 pages and limit 6, six copies.
    QList<PageSummary> result;
    for (const qsizetype i : orderOf(pages, newestKey, limit))
        result.append(pages[i]);
    return result;
}

// Keeps the given order, which later decides ties when the result is sorted.
QList<PageSummary> chosen(const QList<PageSummary> &pages, const std::function<bool(const PageSummary &)> &keep)
{
    QList<PageSummary> result;
    for (const PageSummary &page : pages) {
        if (keep(page))
            result.append(page);
    }
    return result;
}

// Launched specs are finished and ideas have a card of their own, so leaving both out here keeps a
// spec from standing in two cards.
bool isOpenSpec(const PageSummary &page)
{
    return page.kind == PageKind::spec && page.status != PageStatus::launched && !page.status.isIdea();
}

HomeRowModel dated(const PageSummary &page, bool showKind, const QDateTime &now)
{
    return {page, showKind, HomeRowModel::Trailing::text, RelativeDate::format(page.editedAt, now)};
}

// Takes the first `limit` pages as they come, so the caller must have sorted them. A shorter list
// gives fewer rows.
QList<HomeRowModel> datedRows(const QList<PageSummary> &pages, qsizetype limit, bool showKind, const QDateTime &now)
{
    QList<HomeRowModel> rows;
    for (const PageSummary &page : pages.mid(0, limit))
        rows.append(dated(page, showKind, now));
    return rows;
}

// Only exactly 1 takes the singular, which is used as written; 0 and everything above 1 fill the
// number into `many`, as in "0 páginas".
QString counted(qsizetype n, const QString &one, const QString &many)
{
    return n == 1 ? one : many.arg(n);
}

// How many areas AppState::areas() lists, from the pages at hand: distinct
// names in canonical form, without the research and sketch areas.
qsizetype areaCount(const QList<PageSummary> &pages)
{
    // Names that look alike can differ in their code points, for instance "ñ" as one character or
    // as "n" plus a combining tilde. The composed form makes both equal, and the reserved names
    // must go through it too or they would not match.
    const auto canonical = [](const QString &name) { return name.normalized(QString::NormalizationForm_C); };
    const QSet<QString> reserved{canonical(AppState::researchArea), canonical(AppState::sketchArea)};
    // Many pages share an area: each name as written is made canonical once.
    QSet<QString> written;
    for (const PageSummary &page : pages) {
        if (page.area)
            written.insert(*page.area);
    }
    // A second set is needed because different spellings can become one name: three written forms
    // of which two are canonically equal count as 2 areas.
    QSet<QString> names;
    for (const QString &name : written) {
        if (QString each = canonical(name); !reserved.contains(each))
            names.insert(std::move(each));
    }
    return names.size();
}

} // namespace

// Without a product all fields stay at their defaults; without pages only `product` is set.
// Callers must therefore check `product` and `hasPages` before relying on the summary or the
// cards.
ProductHomeModel ProductHomeModel::of(const AppState &state)
{
    ProductHomeModel model;
    model.product = state.selectedProduct();
    if (!model.product)
        return model;
    const QList<PageSummary> pages = state.pages();
    model.hasPages = !pages.isEmpty();
    if (!model.hasPages)
        return model;
    const QDateTime now = state.clock().now();
    model.summary = summaryOf(pages, areaCount(pages), now);
    model.overviewPage = state.github().overviewPage();
    // Writing is offered only when there is no overview page to open and the product has a linked
    // repository.
    model.canWriteOverview = !model.overviewPage && model.product->githubRepo.has_value();
    const auto mark = state.visits().visitMarks().constFind(model.product->id);
    // A mark exists once `VisitsState::beginVisit` has run for the product. Until then `visitDate`
    // and `since` stay empty.
    if (mark != state.visits().visitMarks().constEnd()) {
        model.visitDate = mark->date;
        model.since = state.visits().sinceLastVisit(pages);
    }
    // The order of this list is the order of the cards in the model, so a new kind has to be added
    // here as well as in `card`.
    for (const HomeCardKind kind : {HomeCardKind::inProgress, HomeCardKind::toDecide, HomeCardKind::ideas,
                                    HomeCardKind::versions, HomeCardKind::openQuestions, HomeCardKind::recent})
        model.cards.append(card(state, kind, pages, now));
    return model;
}

QString ProductHomeModel::summaryOf(const QList<PageSummary> &pages, qsizetype areas, const QDateTime &now)
{
    QStringList parts{counted(pages.size(), u"1 página"_s, u"%1 páginas"_s)};
    if (areas > 0)
        parts.append(counted(areas, u"1 área"_s, u"%1 áreas"_s));
    // An invalid date compares as earlier than any valid one, so pages without an edit time lose
    // to dated ones. The result is undated only when no page has a date, and is the end iterator
    // for an empty list; both leave the last part out.
    const auto latest = std::max_element(pages.cbegin(), pages.cend(), [](const PageSummary &a, const PageSummary &b) {
        return a.editedAt < b.editedAt;
    });
    if (latest != pages.cend() && latest->editedAt.isValid())
        parts.append(u"última edición "_s + RelativeDate::format(latest->editedAt, now));
    return parts.join(u" · "_s);
}

HomeCardModel ProductHomeModel::card(const AppState &state, HomeCardKind kind, const QList<PageSummary> &pages,
                                     const QDateTime &now)
{
    // Fills only the fields its kind uses and leaves the others empty, which tells the view what
    // not to draw. `pages` must be the selected product's, since the versions and questions cards
    // also ask `state` directly.
    HomeCardModel card;
    card.kind = kind;
    switch (kind) {
    case HomeCardKind::inProgress: {
        QList<PageSummary> specs = chosen(pages, isOpenSpec);
        byPhase(specs);
        card.title = u"En marcha"_s;
        card.count = specs.size();
        // The count is of all matches while the rows stop at the limit. 9 open specs give count 9,
        // six rows and the link; exactly 6 give no link, as nothing is hidden.
        if (specs.size() > rowLimit)
            card.more = u"Ver todas las specs"_s;
        for (const PageSummary &page : specs.mid(0, rowLimit))
            card.rows.append({page, false, page.area ? HomeRowModel::Trailing::area : HomeRowModel::Trailing::none,
                              page.area.value_or(QString())});
        if (specs.isEmpty()) {
            card.emptyText = u"No hay specs abiertas."_s;
            card.emptyButton = u"Escribir una spec"_s;
        }
        break;
    }
    case HomeCardKind::toDecide: {
        QList<PageSummary> decisions = chosen(pages, [](const PageSummary &page) {
            return page.kind == PageKind::decision && page.status == PageStatus::proposed;
        });
        newestFirst(decisions);
        card.title = u"Por decidir"_s;
        card.count = decisions.size();
        if (decisions.size() > rowLimit)
            card.more = u"Ver todas las decisiones"_s;
        card.rows = datedRows(decisions, rowLimit, false, now);
        if (decisions.isEmpty()) {
            card.emptyText = u"Ninguna decisión pendiente."_s;
            card.emptyButton = u"Proponer una"_s;
        }
        break;
    }
    case HomeCardKind::ideas: {
        QList<PageSummary> ideas = chosen(
            pages, [](const PageSummary &page) { return page.kind == PageKind::spec && page.status.isIdea(); });
        newestFirst(ideas);
        card.title = u"Ideas"_s;
        card.count = ideas.size();
        // Unlike the other links this one creates a page instead of opening a list, so it depends
        // on there being ideas at all and not on the row limit. With none, the empty state's
        // button offers the same action.
        if (!ideas.isEmpty())
            card.more = u"Apuntar una"_s;
        card.rows = datedRows(ideas, rowLimit, false, now);
        if (ideas.isEmpty()) {
            card.emptyText = u"Apunta aquí lo que se te ocurra (Ctrl+Alt+N)."_s;
            card.emptyButton = u"Apuntar una idea"_s;
        }
        break;
    }
    case HomeCardKind::versions: {
        const QList<PageSummary> versions
            = chosen(pages, [](const PageSummary &page) { return page.kind == PageKind::changelog; });
        QList<PageSummary> drafts
            = chosen(versions, [](const PageSummary &page) { return page.status == PageStatus::draft; });
        QList<PageSummary> published
            = chosen(versions, [](const PageSummary &page) { return page.status == PageStatus::published; });
        newestFirst(drafts);
        newestFirst(published);
        card.title = u"Versiones"_s;
        // Counts each changelog page, whatever its status, while drafts and published pages are
        // cut separately to 3. One draft and five published pages give count 6, one draft row and
        // three published rows.
        card.count = versions.size();
        if (!versions.isEmpty())
            card.more = u"Ver todas"_s;
        for (const PageSummary &page : drafts.mid(0, versionLimit)) {
            const std::optional<QString> specs = specCount(state, page.id);
            card.rows.append({page, false, specs ? HomeRowModel::Trailing::text : HomeRowModel::Trailing::none,
                              specs.value_or(QString())});
        }
        card.published = datedRows(published, versionLimit, false, now);
        if (versions.isEmpty()) {
            // The linked repository decides both the sentence and the button. `runEmptyAction`
            // makes the same test on click, so the two must change together or the button would do
            // something other than its label says.
            const std::optional<Product> product = state.selectedProduct();
            if (product && product->githubRepo) {
                card.emptyText = u"Aún no hay releases en GitHub. Al publicar uno, aparecerá aquí."_s;
                card.emptyButton = u"Escribir una a mano"_s;
            } else {
                card.emptyText = u"Conecta GitHub y cada release será una versión con las specs que trae."_s;
                card.emptyButton = u"Conectar GitHub"_s;
            }
        }
        break;
    }
    case HomeCardKind::openQuestions: {
        const QList<OpenQuestion> questions = openQuestions(state);
        card.title = u"Preguntas abiertas"_s;
        card.count = questions.size();
        card.questions = questions.mid(0, questionLimit);
        // No button is set: questions come out of the specs' own sections, so there is nothing to
        // create from here.
        if (questions.isEmpty())
            card.emptyText = u"Ninguna. Salen de la sección «Preguntas abiertas» de cada spec."_s;
        break;
    }
    case HomeCardKind::recent: {
        card.title = u"Últimos cambios"_s;
        // `newest` picks the pages before any row is built. The kind is shown because this card
        // mixes all kinds; it has no count and no link.
        card.rows = datedRows(newest(pages, rowLimit), rowLimit, true, now);
        break;
    }
    }
    return card;
}

// Returning nothing for zero lets the draft's row end without a trailing text instead of saying "0
// specs".
std::optional<QString> ProductHomeModel::specCount(const AppState &state, const QUuid &pageID)
{
    const QList<PageSummary> related = state.relatedPages(pageID);
    const auto specs = std::count_if(related.cbegin(), related.cend(),
                                     [](const PageSummary &page) { return page.kind == PageKind::spec; });
    if (specs == 0)
        return std::nullopt;
    return counted(specs, u"1 spec"_s, u"%1 specs"_s);
}

// Acts on the header link that `card` set for the kind. Ideas start a new spec in the research
// status; the last two kinds never get a link, so they do nothing.
void ProductHomeModel::openMore(AppState &state, HomeCardKind kind)
{
    switch (kind) {
    case HomeCardKind::inProgress:
        state.show(AppScreen::kind(PageKind::spec));
        break;
    case HomeCardKind::toDecide:
        state.show(AppScreen::kind(PageKind::decision));
        break;
    case HomeCardKind::ideas:
        state.createPage(PageKind::spec, std::nullopt, PageStatus::research);
        break;
    case HomeCardKind::versions:
        state.show(AppScreen::kind(PageKind::changelog));
        break;
    case HomeCardKind::openQuestions:
    case HomeCardKind::recent:
        break;
    }
}

void ProductHomeModel::runEmptyAction(AppState &state, HomeCardKind kind)
{
    switch (kind) {
    case HomeCardKind::inProgress:
        state.createPage(PageKind::spec);
        break;
    case HomeCardKind::toDecide:
        state.createPage(PageKind::decision);
        break;
    case HomeCardKind::ideas:
        state.createPage(PageKind::spec, std::nullopt, PageStatus::research);
        break;
    case HomeCardKind::versions: {
        // The product is read at the time of the click, so a repository linked after the card was
        // drawn already leads to a new changelog page instead of the connecting sheet.
        const std::optional<Product> product = state.selectedProduct();
        if (product && product->githubRepo)
            state.createPage(PageKind::changelog);
        else
            state.sheets().setConnecting(Service::github);
        break;
    }
    case HomeCardKind::openQuestions:
    case HomeCardKind::recent:
        break;
    }
}

} // namespace tavorn
