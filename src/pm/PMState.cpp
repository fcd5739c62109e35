/*
 * Keeps the selected product's reports, insights, board and comments in step between the local
 * settings, the backend and the observed lists. loadPMData fills them in a fixed order: reports
 * from the settings, then insights, the board filtered by those insights, closed titles and
 * comments. Beside each loaded list stands the id of its product, which decides whether a failed
 * request may leave the old content in place. Closing an insight or comment changes the lists
 * first and tells the backend afterwards, while m_closedHere filters later loads. After a wait,
 * the coroutines touch members only once the QPointer shows that the object still exists.
 */
#include "pm/PMState.h"

#include "app/AppState.h"
#include "backend/SupabaseClient.h"
#include "platform/Json.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The product's id in upper case, as the other "pm." keys of a product.
QString repoFolderKey(const QUuid &productID)
{
    return u"pm.repo."_s + Uuid::upper(productID);
}

const QString autoReviewKey = u"pm.autoReview"_s;
const QString autoDailyKey = u"pm.autoDaily"_s;
const QString pausedKey = u"pm.paused"_s;

} // namespace

PMState::PMState(AppState &state) : QObject(&state), m_state(state)
{ }

bool PMState::pmAutoReview() const
{
    return m_state.defaults().boolean(autoReviewKey, true);
}

void PMState::setPmAutoReview(bool on)
{
    if (m_state.defaults().boolean(autoReviewKey) == on)
        return;
    m_state.defaults().setValue(autoReviewKey, on);
    // Emitted after the write because the getter reads the settings on each call: a listener that
    // asks at once gets the new value.
    Q_EMIT pmAutoReviewChanged();
}

bool PMState::pmAutoDaily() const
{
    return m_state.defaults().boolean(autoDailyKey, true);
}

void PMState::setPmAutoDaily(bool on)
{
    if (m_state.defaults().boolean(autoDailyKey) == on)
        return;
    m_state.defaults().setValue(autoDailyKey, on);
    Q_EMIT pmAutoDailyChanged();
}

bool PMState::pmPaused() const
{
    return m_state.defaults().boolean(pausedKey, false);
}

void PMState::setPmPaused(bool on)
{
    if (m_state.defaults().boolean(pausedKey) == on)
        return;
    m_state.defaults().setValue(pausedKey, on);
    Q_EMIT pmPausedChanged();
}

std::optional<QString> PMState::repoFolder(const QUuid &productID) const
{
    const std::optional<QString> folder = m_state.defaults().string(repoFolderKey(productID));
    // An empty stored folder counts as none, so setRepoFolder with an empty text forgets the
    // folder.
    if (!folder || folder->isEmpty())
        return std::nullopt;
    return folder;
}

void PMState::setRepoFolder(const QString &folder, const QUuid &productID)
{
    m_state.defaults().setValue(repoFolderKey(productID), folder);
    Q_EMIT repoFolderChanged(productID);
}

QString PMState::reportsKey(const QUuid &productID)
{
    return u"pm.reports."_s + Uuid::upper(productID);
}

QString PMState::boardKey(const QUuid &productID)
{
    return u"pm.board."_s + Uuid::upper(productID);
}

void PMState::loadReports()
{
    const auto productID = m_state.selectedProductID();
    // Recorded even when no product is selected; removeReport then changes the list without
    // writing it under a stale product.
    m_reportsProduct = productID;
    if (!productID) {
        setPmReports({});
        return;
    }
    const auto stored = m_state.defaults().string(reportsKey(*productID));
    // A missing or unreadable stored list shows as empty. The stored text itself is left alone
    // until the next saveReports.
    setPmReports(stored ? PMReport::listFromData(stored->toUtf8()).value_or(QList<PMReport>()) : QList<PMReport>());
}

void PMState::saveReports(const QUuid &productID)
{
    // Writes whatever pmReports holds, so the caller must pass the product that list belongs to;
    // another id would overwrite that product's reports.
    m_state.defaults().setValue(reportsKey(productID), QString::fromUtf8(PMReport::listToData(pmReports())));
}

void PMState::removeReport(const QUuid &id)
{
    QList<PMReport> reports = pmReports();
    reports.removeIf([&](const PMReport &report) { return report.id == id; });
    setPmReports(reports);
    // Uses the product the list was loaded for, not the selected one, which may have changed since
    // loadReports ran.
    if (m_reportsProduct)
        saveReports(*m_reportsProduct);
}

void PMState::saveBoardInsights()
{
    const auto productID = m_state.selectedProductID();
    if (!productID)
        return;
    QStringList ids;
    for (const QUuid &id : boardInsightIDs())
        ids.append(Uuid::upper(id));
    m_state.defaults().setValue(boardKey(*productID), ids);
}

namespace {

// Throws at the first row that does not decode, so a caller gets the full list or none of it.
template <typename Record> QList<Record> decodeRows(const QJsonArray &rows)
{
    QList<Record> records;
    records.reserve(rows.size());
    for (const QJsonValue &row : rows)
        records.append(Record::fromJson(Json::decodeValue<QJsonObject>(row, u"row"_s)));
    return records;
}

QStringList decodeTitles(const QJsonArray &rows)
{
    QStringList titles;
    for (const QJsonValue &row : rows)
        titles.append(Json::required<QString>(Json::decodeValue<QJsonObject>(row, u"row"_s), u"title"_s));
    return titles;
}

} // namespace

QCoro::Task<QList<PMComment>> PMState::openComments(QStringList pageIDs)
{
    QPointer<PMState> self(this);
    QList<PMComment> comments;
    // With 120 pages the batches hold 50, 50 and 20 ids. Each page falls in a single batch, so its
    // comments stay oldest first although the joined list is not sorted as a whole.
    for (qsizetype start = 0; start < pageIDs.size(); start += commentBatchSize) {
        // Fetched again for each batch, since the client may have changed or gone while the
        // previous answer was awaited.
        SupabaseClient *client = m_state.client();
        if (!client)
            throw std::runtime_error("no backend client");
        const QStringList batch = pageIDs.mid(start, commentBatchSize);
        SupabaseClient::Query query;
        query.insert(u"order"_s, u"created_at"_s);
        query.insert(u"page_id"_s, u"in.("_s + batch.join(u',') + u")"_s);
        query.insert(u"select"_s, u"id,page_id,quote,body,created_at"_s);
        query.insert(u"status"_s, u"eq.open"_s);
        const QJsonArray rows = co_await client->select(u"pm_comments"_s, query);
        // Throwing, not returning what was gathered, keeps a partial list from passing for a
        // complete one.
        if (!self)
            throw std::runtime_error("gone");
        comments.append(decodeRows<PMComment>(rows));
    }
    co_return comments;
}

QCoro::Task<void> PMState::loadPMData()
{
    QPointer<PMState> self(this);
    // Needs no backend, so it comes before the client check: the reports load even without a
    // connection.
    loadReports();
    // The lists are the selected product's: another product selected while
    // the backend answers ends this load.
    const CancellationToken productScope = m_state.productScope();
    const auto selected = m_state.selectedProductID();
    if (!m_state.client() || !selected)
        co_return;
    const QUuid productID = *selected;
    const QString product = Uuid::lower(productID);
    // Collected before the first wait, so the comments asked for at the end are those of the pages
    // present when the load began.
    QStringList pageIDs;
    for (const PageSummary &page : m_state.pages())
        pageIDs.append(Uuid::lower(page.id));

    // Open insights, most pressing kind first, oldest first within a kind.
    std::optional<QList<PMInsight>> insights;
    // A failed request or a row that does not decode leaves the optional unset. That differs from
    // an empty list, which is a valid answer and clears what was shown.
    try {
        SupabaseClient::Query query;
        query.insert(u"order"_s, u"created_at"_s);
        query.insert(u"product_id"_s, u"eq."_s + product);
        query.insert(u"select"_s, u"*"_s);
        query.insert(u"status"_s, u"eq.open"_s);
        const QJsonArray rows = co_await m_state.client()->select(u"pm_insights"_s, query);
        insights = decodeRows<PMInsight>(rows);
    } catch (const std::exception &) { }
    // The object is tested first; both tests must precede any use of members, and they are
    // repeated after each wait below.
    if (!self || productScope.isCancelled())
        co_return;
    if (insights) {
        insights->removeIf([this](const PMInsight &insight) { return m_closedHere.contains(insight.id); });
        // The rows arrive by creation time and the sort must be stable to keep that order: two
        // insights of equal rank, made on Monday and Tuesday, stay Monday first.
        std::stable_sort(insights->begin(), insights->end(), [](const PMInsight &a, const PMInsight &b) {
            return PMInsight::kindRank(a.kind) < PMInsight::kindRank(b.kind);
        });
        setPmInsights(*insights);
        // Set only on success, so a later failed load for the same product skips the branch below
        // and keeps this list.
        m_insightsProduct = productID;
    } else if (m_insightsProduct != productID) {
        setPmInsights({});
        m_insightsProduct.reset();
    }

    // The board keeps only insights that are still open.
    QSet<QUuid> board;
    // Must run after pmInsights is settled, as ids are matched against it. The filtered set is not
    // written back here, so a failed load that empties the list leaves the stored board intact.
    for (const QString &text : m_state.defaults().stringList(boardKey(productID))) {
        const auto id = Uuid::parse(text);
        if (id && std::ranges::any_of(pmInsights(), [&](const PMInsight &insight) { return insight.id == *id; }))
            board.insert(*id);
    }
    setBoardInsightIDs(board);

    // The client may have gone during the wait above, and the next request dereferences it.
    if (!m_state.client())
        co_return;
    std::optional<QStringList> closed;
    try {
        SupabaseClient::Query query;
        // With the descending order, this keeps the titles of the 40 most recently created
        // insights that are no longer open.
        query.insert(u"limit"_s, u"40"_s);
        query.insert(u"order"_s, u"created_at.desc"_s);
        query.insert(u"product_id"_s, u"eq."_s + product);
        query.insert(u"select"_s, u"title"_s);
        query.insert(u"status"_s, u"neq.open"_s);
        const QJsonArray rows = co_await m_state.client()->select(u"pm_insights"_s, query);
        closed = decodeTitles(rows);
    } catch (const std::exception &) { }
    if (!self || productScope.isCancelled())
        co_return;
    if (closed) {
        setClosedInsights(*closed);
        m_closedProduct = productID;
    } else if (m_closedProduct != productID) {
        setClosedInsights({});
        m_closedProduct.reset();
    }

    // Without pages there is nothing to ask, and the empty result counts as loaded for this
    // product.
    if (pageIDs.isEmpty()) {
        setPmComments({});
        m_commentsProduct = productID;
        co_return;
    }
    std::optional<QList<PMComment>> comments;
    try {
        comments = co_await openComments(pageIDs);
    } catch (const std::exception &) { }
    if (!self || productScope.isCancelled())
        co_return;
    if (comments) {
        CommentsByPage byPage;
        // Appending in arrival order keeps each page's comments oldest first. Pages without open
        // comments get no entry in the hash.
        for (const PMComment &comment : *comments) {
            if (!m_closedHere.contains(comment.id))
                byPage[comment.pageID].append(comment);
        }
        setPmComments(byPage);
        m_commentsProduct = productID;
    } else if (m_commentsProduct != productID) {
        setPmComments({});
        m_commentsProduct.reset();
    }
}

QCoro::Task<void> PMState::setInsightStatus(QUuid id, QString status)
{
    QPointer<PMState> self(this);
    // Recorded before the lists change and before the wait, so a load finishing in between already
    // filters this id out.
    m_closedHere.insert(id);
    QList<PMInsight> insights = pmInsights();
    insights.removeIf([&](const PMInsight &insight) { return insight.id == id; });
    setPmInsights(insights);
    QSet<QUuid> board = boardInsightIDs();
    // remove() tells whether the insight was on the board; the settings are written only when it
    // was.
    if (board.remove(id)) {
        setBoardInsightIDs(board);
        saveBoardInsights();
    }
    if (SupabaseClient *client = m_state.client()) {
        try {
            const QJsonObject values{{u"status"_s, status}};
            co_await client->update(u"pm_insights"_s, id, values);
        } catch (const std::exception &) {
            // Still open in the backend: it comes back with the next load.
            if (self)
                m_closedHere.remove(id);
        }
    }
}

QCoro::Task<void> PMState::resolveComment(PMComment comment, bool dismissed)
{
    QPointer<PMState> self(this);
    m_closedHere.insert(comment.id);
    CommentsByPage comments = pmComments();
    // Works on a copy, which is published through the setter so that observers are told. A page
    // whose last comment closes keeps an entry with an empty list.
    if (auto entry = comments.find(comment.pageID); entry != comments.end()) {
        entry->removeIf([&](const PMComment &each) { return each.id == comment.id; });
        setPmComments(comments);
    }
    if (SupabaseClient *client = m_state.client()) {
        try {
            const QJsonObject values{{u"status"_s, dismissed ? u"dismissed"_s : u"resolved"_s}};
            co_await client->update(u"pm_comments"_s, comment.id, values);
        } catch (const std::exception &) {
            // Still open in the backend: it comes back with the next load.
            if (self)
                m_closedHere.remove(comment.id);
        }
    }
}

QList<PMInsight> PMState::inboxInsights() const
{
    QList<PMInsight> inbox;
    // Walks the insights, not the set of ids, because a QSet has no order; a board id without an
    // open insight is simply passed over.
    for (const PMInsight &insight : m_pmInsights) {
        if (m_boardInsightIDs.contains(insight.id))
            inbox.append(insight);
    }
    return inbox;
}

} // namespace tavorn
