// The release check of GitHubFeature: new releases of each linked repository
// become version pages, and each product keeps one note or one error.
#include "github/GitHubFeature.h"

#include "app/AppState.h"
#include "backend/LocalStore.h"
#include "backend/SupabaseClient.h"
#include "github/GitHubError.h"
#include "model/ServerDate.h"
#include "platform/Dates.h"
#include "services/connections/ConnectionsState.h"

#include <QCoroSignal>
#include <QJsonObject>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr qint64 throttleSeconds = 600;
// Caps the pages made for a product that has no sync mark yet, so linking an old repository does
// not import its whole history.
constexpr qsizetype firstPassReleases = 3;

// Made outside the coroutines: g++ 12 cannot keep a braced list in a
// coroutine frame.
QJsonObject syncedAtColumn(const QString &text)
{
    return {{u"github_synced_at"_s, text}};
}

} // namespace

// One call drives the passes and the others either return or wait for its signal, so two passes do
// not run side by side over the same products.
QCoro::Task<void> GitHubFeature::checkGitHub(bool force)
{
    // The object can be destroyed while a coroutine is suspended. After each wait self is tested
    // before a member is touched.
    QPointer self(this);
    if (!m_state.client() || !m_state.store() || !m_state.hasDownloaded())
        co_return;
    if (gitHubChecking()) {
        // A forced check (a new token, a new link, the button) must see the
        // releases as they are now: one more pass follows the running one.
        if (!force)
            co_return;
        // One flag serves all waiting callers: three forced calls during a pass lead to one more
        // pass, and all three resume on the same signal.
        m_passQueued = true;
        co_await qCoro(this, &GitHubFeature::checksEnded);
        co_return;
    }
    co_await runPass(force);
    while (self && m_passQueued) {
        // Cleared before the pass starts, so a forced call that arrives during it can queue yet
        // another one.
        m_passQueued = false;
        co_await runPass(true);
    }
    if (self)
        Q_EMIT checksEnded();
}

QCoro::Task<void> GitHubFeature::runPass(bool force)
{
    QPointer self(this);
    LocalStore *store = m_state.store();
    if (!store)
        co_return;
    const QDateTime now = m_state.clock().now();
    // The due products are copied first, because the store's list is replaced during the pass when
    // a new sync mark is written.
    QList<Product> due;
    for (const Product &product : store->products()) {
        if (!product.githubRepo)
            continue;
        const auto checked = gitHubCheckedAt().constFind(product.id);
        // A product checked at 09:00:00 is still skipped at 09:10:00, since 600 is not above the
        // limit, and is due at 09:10:01.
        if (force || checked == gitHubCheckedAt().cend() || checked->secsTo(now) > throttleSeconds)
            due.append(product);
    }
    if (due.isEmpty())
        co_return;
    setGitHubChecking(true);
    const GitHubClient gitHub = client();
    // A pass is the session's: signing out ends it after the product being
    // checked, and the next person's pass can begin.
    const CancellationToken session = m_state.sessionScope();
    for (const Product &product : std::as_const(due)) {
        co_await checkProduct(gitHub, product, m_state.clock().now());
        if (!self)
            co_return;
        // Leaves the loop rather than the coroutine, because the checking flag must still be
        // lowered below. Otherwise later calls would take the pass for a running one.
        if (session.isCancelled())
            break;
    }
    setGitHubChecking(false);
}

QCoro::Task<void> GitHubFeature::checkProduct(GitHubClient gitHub, Product product, QDateTime now)
{
    QPointer self(this);
    const CancellationToken session = m_state.sessionScope();
    // The time is noted before the request, so a check that fails is spaced like one that
    // succeeds.
    DateByProduct checked = gitHubCheckedAt();
    checked.insert(product.id, now);
    setGitHubCheckedAt(checked);
    const QString repo = *product.githubRepo;
    try {
        const QList<GitHubRelease> releases = co_await gitHub.releases(repo);
        if (!self || session.isCancelled())
            co_return;
        // Without a readable mark the product counts as never synced and gets the first-pass
        // treatment.
        const std::optional<QDateTime> mark
            = product.githubSyncedAt ? ServerDate::parse(*product.githubSyncedAt) : std::nullopt;
        const bool firstPass = !mark;
        QList<GitHubRelease> chosen;
        if (firstPass) {
            // first() must not be asked for more than there is: with two releases, two are taken.
            chosen = releases.first(std::min(firstPassReleases, releases.size()));
        } else {
            for (const GitHubRelease &release : releases) {
                // Strictly later, because the release whose date became the mark was handled by
                // the pass that wrote it.
                if (*release.publishedAt > *mark)
                    chosen.append(release);
            }
        }

        QStringList imported;
        // Runs from oldest to newest, since importRelease puts each page after the last top-level
        // one. The newest version so ends up last.
        for (qsizetype index = chosen.size() - 1; index >= 0; --index) {
            const GitHubRelease &release = chosen.at(index);
            std::optional<GitHubRelease> previous;
            for (const GitHubRelease &older : releases) {
                // The search covers the full list, not just the chosen releases. With v3, v2, v1
                // in that order, v3 is compared with v2, and v1 has no predecessor.
                if (*older.publishedAt < *release.publishedAt) {
                    previous = older;
                    break;
                }
            }
            const std::optional<QString> name
                = co_await importRelease(release, previous, repo, product.id, firstPass, gitHub);
            if (!self || session.isCancelled())
                co_return;
            if (name)
                imported.append(*name);
        }

        // A first pass writes a mark even without releases, using the current time, so that the
        // first release published later counts as new and not as history.
        if (!chosen.isEmpty() || firstPass) {
            const QDateTime markTime = releases.isEmpty() ? now : *releases.first().publishedAt;
            const QString text = IsoDate::formatUtcMillis(markTime);
            SupabaseClient *backend = m_state.client();
            if (!backend)
                co_return;
            // The server comes before the local copy. If the update throws, the old mark stays and
            // the next check chooses the same releases again; importRelease skips those that
            // already have a page.
            co_await backend->update(u"products"_s, product.id, syncedAtColumn(text));
            if (!self || session.isCancelled())
                co_return;
            if (LocalStore *store = m_state.store()) {
                QList<Product> products = store->products();
                for (Product &stored : products) {
                    if (stored.id == product.id)
                        stored.githubSyncedAt = text;
                }
                store->setProducts(products);
            }
        }
        setError(product.id, std::nullopt);
        // When nothing was imported an earlier note is kept, and the text about missing releases
        // is set only if there is no note yet.
        if (imported.size() == 1)
            setNote(product.id, u"Nueva versión desde GitHub: "_s + imported.first());
        else if (!imported.isEmpty())
            setNote(product.id, u"Nuevas versiones desde GitHub: "_s + imported.join(u", "_s));
        else if (!gitHubNotes().contains(product.id) && releases.isEmpty())
            setNote(product.id, u"El repositorio aún no tiene releases publicados."_s);
    } catch (const std::exception &failure) {
        if (!self || session.isCancelled())
            co_return;
        // A refused token is said; the account stays until the user
        // replaces or removes it.
        if (AppState::isOffline(failure))
            setError(product.id, std::nullopt);
        else
            setError(product.id, messageOf(failure));
    }
}

} // namespace tavorn
