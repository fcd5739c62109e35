/*
 * Decides what counts as new since the user's last visit to a product. Each product has two stored
 * marks, the baseline compared against and the moment the latest visit began; `beginVisit` turns
 * the second into the baseline of the following session. `sinceLastVisit` then compares production
 * data, pages and design comments with the baseline held in memory and builds one item per
 * finding. `dismissVisit` moves the baseline to the present, and `open` follows an item's target.
 * `beginVisit` must come first, because without a mark in memory there are no items.
 */
#include "home/VisitsState.h"

#include "app/AppState.h"
#include "design/DesignState.h"
#include "platform/Json.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "services/connections/ConnectionsState.h"
#include "services/production/ProductionState.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString notificationsKey = u"notificationsEnabled"_s;

QString counted(qsizetype n, const QString &one, const QString &many)
{
    return n == 1 ? one : many.arg(n);
}

// Strictly later: something dated exactly at the mark counts as seen. An invalid date is never
// new.
bool laterThan(const QDateTime &date, const QDateTime &mark)
{
    return date.isValid() && date > mark;
}

// Among the finished builds or submissions of one platform that ended after
// the mark, the one started last (the first listed on a tie).
template <typename T> const T *latestFinished(const QList<T> &list, bool ios, const QDateTime &mark)
{
    const T *latest = nullptr;
    for (const T &item : list) {
        // The end time decides whether the item is new, with the creation time standing in when no
        // end is recorded.
        if (item.isIOS() != ios || !item.finished() || !laterThan(item.completedAt.value_or(item.createdAt), mark))
            continue;
        // The start time decides which one wins: of a build running 10:00 to 10:30 and one running
        // 10:05 to 10:20, the second is chosen although it ended first.
        if (!latest || item.createdAt > latest->createdAt)
            latest = &item;
    }
    return latest;
}

void addProductionItems(QList<SinceItem> &items, const ProductionSnapshot &snapshot,
                        const QList<ProductionAlert> &alerts, const QDateTime &mark)
{
    for (const ProductionAlert &alert : alerts) {
        // Only events tied to a service become items, since the item needs a production screen to
        // lead to.
        if (!alert.event || !alert.service)
            continue;
        const bool bad = alert.level == ProductionAlert::Level::bad;
        items.append({QUuid::createUuid(), bad ? u"exclamationmark.triangle.fill"_s : u"checkmark.seal"_s, alert.title,
                      bad, SinceItem::Target::service(*alert.service)});
    }
    if (snapshot.gitHub) {
        qsizetype commits = 0;
        // A set, so several commits that name the same pull request count once.
        QSet<int> pulls;
        for (const GitHubCommit &commit : snapshot.gitHub->commits) {
            const std::optional<QDateTime> date = commit.date();
            if (!date || !laterThan(*date, mark))
                continue;
            ++commits;
            if (const std::optional<int> number = VisitsState::pullNumber(commit.title()))
                pulls.insert(*number);
        }
        const auto target = SinceItem::Target::service(Service::github);
        // Pull requests take precedence over commits. Five new commits of which two name #12 and
        // #13 give "2 PRs fusionados" and the other three are not mentioned; commits are counted
        // aloud only when no title holds a number.
        if (!pulls.isEmpty())
            items.append({QUuid::createUuid(), u"arrow.triangle.merge"_s,
                          counted(pulls.size(), u"1 PR fusionado"_s, u"%1 PRs fusionados"_s), false, target});
        else if (commits > 0)
            items.append({QUuid::createUuid(), u"arrow.triangle.branch"_s,
                          counted(commits, u"1 commit nuevo"_s, u"%1 commits nuevos"_s), false, target});
    }
    if (snapshot.vercel) {
        const auto deployments
            = std::count_if(snapshot.vercel->deployments.cbegin(), snapshot.vercel->deployments.cend(),
                            [&](const VercelDeployment &deployment) {
                                return deployment.isReady() && laterThan(deployment.date(), mark);
                            });
        if (deployments > 0)
            items.append({QUuid::createUuid(), u"triangle.fill"_s,
                          counted(deployments, u"1 despliegue de la web"_s, u"%1 despliegues de la web"_s), false,
                          SinceItem::Target::service(Service::vercel)});
    }
    if (snapshot.expo) {
        const ExpoState &expo = *snapshot.expo;
        const auto target = SinceItem::Target::service(Service::expo);
        // iOS comes first, then the other platform. Each gives at most one build and one
        // submission, so this loop adds no more than four items.
        for (const bool ios : {true, false}) {
            if (const ExpoBuild *build = latestFinished(expo.builds, ios, mark))
                items.append({QUuid::createUuid(), u"iphone"_s,
                              u"Build de %1 %2 lista"_s.arg(build->platformName(), build->version()), false, target});
            if (const ExpoSubmission *submission = latestFinished(expo.submissions, ios, mark))
                items.append({QUuid::createUuid(), u"paperplane"_s,
                              u"%1 enviada a %2"_s.arg(submission->version(), submission->storeName()), false, target});
        }
        const auto updates = std::count_if(expo.updates.cbegin(), expo.updates.cend(),
                                           [&](const ExpoUpdate &update) { return laterThan(update.createdAt, mark); });
        if (updates > 0)
            items.append({QUuid::createUuid(), u"arrow.down.circle"_s,
                          counted(updates, u"1 actualización OTA"_s, u"%1 actualizaciones OTA"_s), false, target});
    }
}

// Compares the pages with the statuses in the mark. A launched spec is reported only if the mark
// knew it in another status; one the mark does not contain is left out, as no change of phase can
// be shown for it.
void addPageItems(QList<SinceItem> &items, const QList<PageSummary> &pages, const VisitMark &mark)
{
    const QString launched = PageStatus(PageStatus::launched).rawValue();
    // Pointers into `pages`, valid because the list is not changed while they are in use.
    QList<const PageSummary *> done;
    for (const PageSummary &page : pages) {
        if (page.kind != PageKind::spec || page.status != PageStatus::launched)
            continue;
        const auto before = mark.statuses.constFind(page.id);
        if (before != mark.statuses.constEnd() && *before != launched)
            done.append(&page);
    }
    const auto doneIcon = u"checkmark.circle.fill"_s;
    // Three specs get a line each and the rest share one: five launched give three lines and "2
    // specs más lanzadas".
    for (qsizetype i = 0; i < std::min<qsizetype>(done.size(), 3); ++i) {
        // A missing code and an empty one are treated alike, and the title then stands in.
        const QString code = done[i]->code().value_or(QString());
        // The phase as the board names it.
        items.append(
            {QUuid::createUuid(), doneIcon,
             u"%1 pasó a %2"_s.arg(code.isEmpty() ? done[i]->title : code, PageStatus(PageStatus::launched).label()),
             false, SinceItem::Target::page(done[i]->id)});
    }
    if (done.size() > 3)
        items.append({QUuid::createUuid(), doneIcon,
                      counted(done.size() - 3, u"1 spec más lanzada"_s, u"%1 specs más lanzadas"_s), false,
                      SinceItem::Target::screen(AppScreen::board())});

    int versions = 0;
    for (const PageSummary &page : pages) {
        if (versions == 3)
            break;
        // A changelog page is new when the mark has no entry for its id, whatever its status is
        // now. After three the loop stops, with no line for the remainder.
        if (page.kind != PageKind::changelog || mark.statuses.contains(page.id))
            continue;
        ++versions;
        items.append({QUuid::createUuid(), u"sparkles"_s, u"Versión %1 nueva"_s.arg(page.title), false,
                      SinceItem::Target::page(page.id)});
    }
}

void addDesignItems(QList<SinceItem> &items, const Product &product, const DesignState::FilesByKey &design,
                    const std::optional<QString> &figmaLogin, const QDateTime &mark)
{
    for (const FigmaFileRef &ref : product.figmaFiles) {
        const auto file = design.constFind(ref.key);
        // A linked file without loaded data is skipped, so its comments show up only in a list
        // built after it has loaded.
        if (file == design.constEnd())
            continue;
        const auto comments
            = std::count_if(file->comments.cbegin(), file->comments.cend(), [&](const FigmaComment &comment) {
                  // The user's own comments are no news to them. While the login is unknown they
                  // cannot be told apart, so all recent comments count.
                  return laterThan(comment.createdAt, mark) && (!figmaLogin || comment.user.handle != *figmaLogin);
              });
        if (comments > 0)
            items.append({QUuid::createUuid(), u"bubble.left"_s,
                          counted(comments, u"1 comentario nuevo"_s, u"%1 comentarios nuevos"_s) + u" en "_s + ref.name,
                          false, SinceItem::Target::screen(AppScreen::design(ref.key))});
    }
}

} // namespace

// Notifications are on until the user's choice has been stored.
VisitsState::VisitsState(AppState &state)
    : QObject(&state), m_state(state), m_notificationsEnabled(state.defaults().boolean(notificationsKey, true))
{
    connect(&state.production(), &ProductionState::productionLoaded, this, &VisitsState::notifyProduction);
}

void VisitsState::setNotificationsEnabled(bool enabled)
{
    // An unchanged value is neither written nor signalled, so a control bound to the signal can
    // set it back without a loop.
    if (enabled == m_notificationsEnabled)
        return;
    m_notificationsEnabled = enabled;
    m_state.defaults().setValue(notificationsKey, enabled);
    Q_EMIT notificationsEnabledChanged();
}

QString VisitsState::visitKey(const QUuid &productID)
{
    return u"visit."_s + Uuid::upper(productID);
}

QString VisitsState::visitNextKey(const QUuid &productID)
{
    return u"visitNext."_s + Uuid::upper(productID);
}

// Covers the pages the state holds at the moment, for whatever product they are. Callers that
// store the result under a product id must make sure those are its pages.
QHash<QUuid, QString> VisitsState::currentStatuses() const
{
    QHash<QUuid, QString> statuses;
    for (const PageSummary &page : m_state.pages())
        statuses.insert(page.id, page.status.rawValue());
    return statuses;
}

void VisitsState::save(const VisitMark &mark, const QString &key)
{
    m_state.defaults().setValue(key, QString::fromUtf8(QJsonDocument(mark.toJson()).toJson(QJsonDocument::Compact)));
}

// Absent text, text that is not a JSON object and a mark that fails to decode all give nothing, so
// a damaged entry acts like a first visit instead of an error.
std::optional<VisitMark> VisitsState::stored(const QString &key) const
{
    const std::optional<QString> text = m_state.defaults().string(key);
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    try {
        return VisitMark::fromJson(document.object());
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

void VisitsState::beginVisit(const QUuid &productID)
{
    // The baseline is fixed once per product until `forgetSession`. Showing the home again must
    // not move it, or the items would vanish after the first look.
    if (m_visitMarks.contains(productID))
        return;
    const VisitMark current{m_state.clock().now(), currentStatuses()};
    const std::optional<VisitMark> next = stored(visitNextKey(productID));
    const std::optional<VisitMark> last = stored(visitKey(productID));
    VisitMark baseline = current;
    // With visits at t1, t2 and t3: the first finds nothing stored and uses t1 as its own
    // baseline; the second takes the stored next mark t1 and leaves t2 behind; the third takes t2.
    // An older next mark loses to the stored baseline, so the baseline never goes back.
    if (next && (!last || next->date >= last->date))
        baseline = *next;
    else if (last)
        baseline = *last;
    MarkByProduct marks = m_visitMarks;
    marks.insert(productID, baseline);
    setVisitMarks(marks);
    // The chosen baseline is saved as the last visit and the present as the next one. Swapping the
    // two keys would make the following session compare with the wrong moment.
    save(baseline, visitKey(productID));
    save(current, visitNextKey(productID));
}

// Both keys get the present mark, so neither this session nor the next can return to the older
// baseline. What changes after the click still counts as new.
void VisitsState::dismissVisit(const QUuid &productID)
{
    const VisitMark current{m_state.clock().now(), currentStatuses()};
    MarkByProduct marks = m_visitMarks;
    marks.insert(productID, current);
    setVisitMarks(marks);
    save(current, visitKey(productID));
    save(current, visitNextKey(productID));
}

QList<SinceItem> VisitsState::sinceLastVisit() const
{
    return sinceLastVisit(m_state.pages());
}

// Takes the pages from the caller so that a list already fetched is used again. It must be the
// selected product's list, as the mark and the production data are looked up by that product.
QList<SinceItem> VisitsState::sinceLastVisit(const QList<PageSummary> &pages) const
{
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product)
        return {};
    const auto mark = m_visitMarks.constFind(product->id);
    if (mark == m_visitMarks.constEnd())
        return {};
    QList<SinceItem> items;
    const ProductionState &production = m_state.production();
    const auto snapshot = production.production().constFind(product->id);
    // Production data may not have loaded yet; its items are then missing while pages and design
    // are still compared. The order of these calls is the order of the chips.
    if (snapshot != production.production().constEnd())
        addProductionItems(items, *snapshot,
                           ProductionState::productionAlerts(*snapshot, std::nullopt, pages, m_state.clock().now()),
                           mark->date);
    addPageItems(items, pages, *mark);
    addDesignItems(items, *product, m_state.design().design(), m_state.connections().figmaLogin(), mark->date);
    return items;
}

// "Merge pull request #42 from x" gives 42 and "Fix login (#57)" gives 57, while a bare "#57"
// gives nothing. The first match in the text counts.
std::optional<int> VisitsState::pullNumber(const QString &text)
{
    static const QRegularExpression pattern(u"(Merge pull request #|\\(#)(\\d+)"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QString digits;
    // The digits are picked from the whole match, which works because neither prefix contains a
    // digit.
    for (const QChar c : match.captured(0)) {
        if (c.isDigit())
            digits.append(c);
    }
    bool ok = false;
    const int number = digits.toInt(&ok, 10);
    // A number too large for int fails the conversion and is treated as no number.
    return ok ? std::optional(number) : std::nullopt;
}

// Clears what is held in memory only. The stored marks stay, so the next `beginVisit` continues
// from them.
void VisitsState::forgetSession()
{
    setVisitMarks({});
    m_primedSources.clear();
}

// The case comes from the index of the same variant the pointers look into, so the pointer for the
// matching case is never null and can be dereferenced without a check.
void VisitsState::open(const SinceItem::Target &target)
{
    switch (target.type()) {
    case SinceItem::Target::Case::page:
        m_state.setSelectedPageID(*target.pageID());
        break;
    case SinceItem::Target::Case::service:
        m_state.show(AppScreen::service(*target.payloadService()));
        break;
    case SinceItem::Target::Case::screen:
        m_state.show(*target.payloadScreen());
        break;
    }
}

} // namespace tavorn
