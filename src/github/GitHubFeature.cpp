/*
 * Ties the app's state to GitHub: it stores the account's token, links products to repositories
 * and keeps a note, an error and a check date for each product. Requests go through short-lived
 * clients built from the current token. Connecting an account and linking a repository both end in
 * a new check. Both are coroutines, so after waiting they make sure this object still exists
 * before they touch its state.
 */
#include "github/GitHubFeature.h"

#include "app/AppState.h"
#include "backend/Configuration.h"
#include "backend/LocalStore.h"
#include "backend/SupabaseClient.h"
#include "github/GitHubError.h"
#include "github/ReleaseText.h"
#include "pm/PMState.h"
#include "services/connections/ConnectionsState.h"
#include "services/connections/FirstConnection.h"
#include "services/connections/LinkRefusal.h"
#include "services/production/ProductionState.h"
#include "start/ProjectState.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString keychainAccount = u"github"_s;

QByteArray credentialJson(const QString &token, const QString &login)
{
    return QJsonDocument(QJsonObject{{u"token"_s, token}, {u"login"_s, login}}).toJson(QJsonDocument::Compact);
}

// Made outside the coroutines: g++ 12 cannot keep a braced list in a
// coroutine frame.
QJsonObject linkColumns(const std::optional<QString> &repo)
{
    // The sync time belongs to the previous repository, so it is cleared in the same update.
    // Without a repository the column gets an explicit null, which unlinks the product.
    return {{u"github_repo"_s, repo ? QJsonValue(*repo) : QJsonValue(QJsonValue::Null)},
            {u"github_synced_at"_s, QJsonValue::Null}};
}

} // namespace

// "acme/my-new_app" becomes "My new app": only the last piece counts and only its first letter is
// raised. An empty reference gives an empty name.
QString GitHubFeature::productName(const QString &repo)
{
    const QStringList pieces = repo.split(u'/', Qt::SkipEmptyParts);
    QString name = pieces.isEmpty() ? QString() : pieces.last();
    name.replace(u'-', u' ').replace(u'_', u' ');
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    return name;
}

// The state is also the QObject parent, so it deletes this object, and the reference to it stays
// valid until then.
GitHubFeature::GitHubFeature(AppState &state) : QObject(&state), m_state(state), m_endpoints(GitHubEndpoints::main())
{ }

void GitHubFeature::forgetSession()
{
    setGitHubNotes({});
    setGitHubErrors({});
    setGitHubCheckedAt({});
    m_passQueued = false;
}

// The token is read on every call, so a client should not be kept across a change of account.
GitHubClient GitHubFeature::client() const
{
    return GitHubClient(m_state.connections().gitHubToken(), m_endpoints);
}

QString GitHubFeature::gitHubClientID(const Configuration &configuration)
{
    return ReleaseText::trimBlanks(configuration.string(Configuration::gitHubClientIDKey).value_or(QString()));
}

QString GitHubFeature::gitHubClientID()
{
    return gitHubClientID(Configuration::main());
}

QCoro::Task<void> GitHubFeature::connectGitHub(QString token)
{
    QPointer self(this);
    // Taken before the request, so a session that ends meanwhile is noticed and the token is not
    // stored in the next one.
    const CancellationToken session = m_state.sessionScope();
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty())
        co_return;
    GitHubUser user;
    try {
        // Reading the profile tests the token before anything is kept; a refused one leaves the
        // present connection as it was.
        user = co_await GitHubClient(trimmed, m_endpoints).user();
    } catch (const std::exception &error) {
        FirstConnection::rethrow(error, u"GitHub"_s, true);
    }
    if (!self || session.isCancelled())
        co_return;
    m_state.connections().keep(credentialJson(trimmed, user.login), keychainAccount);
    m_state.connections().setGitHubToken(trimmed);
    m_state.connections().setGitHubLogin(user.login);
    setGitHubErrors({});
    setGitHubCheckedAt({});
    co_await checkGitHub(true);
}

QCoro::Task<QList<GitHubRepo>> GitHubFeature::gitHubRepos()
{
    co_return co_await client().repos();
}

std::optional<QString> GitHubFeature::repoName(const QString &text, const QString &host)
{
    QString rest = text.trimmed();
    const QStringList prefixes{u"https://"_s, u"http://"_s, u"www."_s, host + u'/', u"git@"_s + host + u':'};
    for (const QString &prefix : prefixes) {
        if (rest.toLower().startsWith(prefix.toLower()))
            rest = rest.mid(prefix.size());
    }
    if (rest.endsWith(u".git"_s))
        rest.chop(4);
    const QStringList pieces = rest.split(u'/', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    // Dot parts would name another folder once the reference becomes a path.
    for (const QString &piece : pieces.first(2)) {
        if (piece == u"."_s || piece == u".."_s)
            return std::nullopt;
    }
    const QString joined = pieces.at(0) + u'/' + pieces.at(1);
    static const QRegularExpression rule(u"^[A-Za-z0-9_.-]+/[A-Za-z0-9_.-]+$"_s);
    if (!rule.match(joined).hasMatch())
        return std::nullopt;
    return joined;
}

QCoro::Task<void> GitHubFeature::setGitHubRepo(std::optional<QString> repo, QUuid productID)
{
    QPointer self(this);
    // Every way of not linking throws: the connection sheet closes as linked
    // when this returns.
    LinkRefusal::checkWritable(m_state, productID);
    const QList<Product> &stored = m_state.store()->products();
    // The product must be in the store here, as the result is dereferenced. It is copied because
    // the list may change during the waits, and the provisional-name test further down looks at
    // the product as it was before.
    const Product linked = *std::find_if(stored.cbegin(), stored.cend(),
                                         [&](const Product &product) { return product.id == productID; });
    if (repo) {
        // The releases are thrown away: this read only proves that the repository can be reached,
        // and a failure stops the link before the database is written.
        co_await client().releases(*repo);
        if (!self)
            co_return;
    }
    try {
        // The database comes first; if it refuses, the local product keeps its old link.
        co_await m_state.client()->update(u"products"_s, productID, linkColumns(repo));
    } catch (const std::exception &error) {
        LinkRefusal::rethrow(error, u"GitHub"_s);
    }
    if (!self || !m_state.store())
        co_return;
    // The list is read again after the wait, so changes made to other products meanwhile are not
    // overwritten.
    QList<Product> products = m_state.store()->products();
    for (Product &product : products) {
        if (product.id == productID) {
            product.githubRepo = repo;
            product.githubSyncedAt.reset();
        }
    }
    m_state.store()->setProducts(products);
    setNote(productID, std::nullopt);
    setError(productID, std::nullopt);
    // The old check date says nothing about the new repository.
    DateByProduct checked = gitHubCheckedAt();
    checked.remove(productID);
    setGitHubCheckedAt(checked);
    // Production shows the repository's pulls and checks, or no longer does.
    co_await m_state.production().loadProduction(true);
    // Unlinking ends here; naming, documenting and checking need a repository.
    if (!self || !repo)
        co_return;
    if (ProjectState::isProvisionalName(linked)) {
        try {
            co_await m_state.project().renameProvisional(productID, productName(*repo));
        } catch (const std::exception &) {
            // The product keeps its provisional name; the link stands.
        }
        if (!self)
            co_return;
    }
    // Documenting that waited for a repository goes on beside the check.
    m_state.pm().documentAfterLink(productID);
    co_await checkGitHub(true);
    if (self)
        co_await writeOverview(productID);
}

// The whole map is copied, changed and handed to the setter, so every change passes through it. An
// empty note removes the product's entry.
void GitHubFeature::setNote(const QUuid &productID, std::optional<QString> note)
{
    TextByProduct notes = gitHubNotes();
    if (note)
        notes.insert(productID, *note);
    else
        notes.remove(productID);
    setGitHubNotes(notes);
}

void GitHubFeature::setError(const QUuid &productID, std::optional<QString> error)
{
    TextByProduct errors = gitHubErrors();
    if (error)
        errors.insert(productID, *error);
    else
        errors.remove(productID);
    setGitHubErrors(errors);
}

} // namespace tavorn
