/*
 * Drives the sheet that connects an agent, hands it the request and shows the pages it writes. The
 * constructor records the edit time of each page then in the store, and later differences from
 * that record count as arrivals. A timer runs passes that reload the tokens while a connection is
 * awaited and sync the store once asking is possible. Most answers are worked out afresh from the
 * store, tokens and settings, and changed() tells the view to read them again.
 */
#include "agents/DocumentWithAIModel.h"

#include "agents/AgentSetup.h"
#include "agents/ClaudeCodeTerminal.h"
#include "ai/AIState.h"
#include "app/AppState.h"
#include "github/GitHubFeature.h"
#include "model/ServerDate.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/DetachedTask.h"
#include "platform/RelativeDate.h"
#include "platform/UserDefaults.h"
#include "start/ProjectState.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

DocumentWithAIModel::DocumentWithAIModel(AppState &state, UserDefaults &defaults, bool allowLoopbackHttp,
                                         QObject *parent)
    : AgentAccesses(state, defaults, allowLoopbackHttp, parent)
{
    // The arrivals and every text naming the product follow the store.
    connect(&state, &AppState::storePageListChanged, this, &DocumentWithAIModel::changed);
    connect(&state, &AppState::storePagesChanged, this, &DocumentWithAIModel::changed);
    connect(&state, &AppState::storeProductsChanged, this, &DocumentWithAIModel::changed);
    connect(&state, &AppState::selectedProductIDChanged, this, &DocumentWithAIModel::changed);
    // Taken before anything is shown, so no page that was there counts as arrived.
    for (const PageSummary &page : state.pages()) {
        // Keeps the first edit time if an id is listed twice. A page the store first lists after
        // this point counts as new.
        if (!m_baseline.contains(page.id))
            m_baseline.insert(page.id, page.editedAt);
    }
}

DocumentWithAIModel::~DocumentWithAIModel() = default;

// --- Choices

DocumentRequest::Choices DocumentWithAIModel::choices() const
{
    // Read from the settings on each call, with no copy kept here, so the next prompt() follows a
    // setter at once. A choice never stored counts as on.
    return {.specs = m_defaults.boolean(specsKey, true),
            .guides = m_defaults.boolean(guidesKey, true),
            .decisions = m_defaults.boolean(decisionsKey, true)};
}

void DocumentWithAIModel::setIncludeSpecs(bool on)
{
    m_defaults.setValue(specsKey, on);
    Q_EMIT changed();
}

void DocumentWithAIModel::setIncludeGuides(bool on)
{
    m_defaults.setValue(guidesKey, on);
    Q_EMIT changed();
}

void DocumentWithAIModel::setIncludeDecisions(bool on)
{
    m_defaults.setValue(decisionsKey, on);
    Q_EMIT changed();
}

bool DocumentWithAIModel::watching() const
{
    return m_watch != nullptr;
}

// --- Derived

std::optional<AccessToken> DocumentWithAIModel::connected() const
{
    // An access counts as connected only if it can write and has been used at least once. The
    // first match in token order is returned.
    for (const AccessToken &token : tokens()) {
        if (!token.canWrite || !token.lastUsedAt)
            continue;
        // While an access made here exists, only that one counts.
        if (m_created && token.id != m_created->id)
            continue;
        return token;
    }
    return std::nullopt;
}

bool DocumentWithAIModel::canAsk() const
{
    // Looser than connectDone(): a freshly made access is enough to ask, even before the agent has
    // used it. After reconnect() an older used access no longer counts, so asking waits for the
    // new one.
    return (connected() && !m_reconnecting) || m_created;
}

QList<PageSummary> DocumentWithAIModel::arrived() const
{
    QList<PageSummary> pages;
    for (const PageSummary &page : m_state.pages()) {
        const auto known = m_baseline.constFind(page.id);
        // Any difference in edit time counts, not just a later one.
        if (known == m_baseline.cend() || *known != page.editedAt)
            pages.append(page);
    }
    // Newest first; pages with equal times keep the store's order.
    std::stable_sort(pages.begin(), pages.end(),
                     [](const PageSummary &a, const PageSummary &b) { return a.editedAt > b.editedAt; });
    return pages;
}

bool DocumentWithAIModel::isNew(const PageSummary &page) const
{
    return !m_baseline.contains(page.id);
}

// Empty parts are left out. One new page and two updated ones, two of the three sharing an area
// and the third without one, give "1 página nueva · 2 actualizadas · 1 área"; an empty list gives
// an empty text.
QString DocumentWithAIModel::arrivalSummary(const QList<PageSummary> &pages) const
{
    const auto fresh = std::count_if(pages.cbegin(), pages.cend(), [this](const PageSummary &p) { return isNew(p); });
    const auto updated = pages.size() - fresh;
    QSet<QString> areas;
    for (const PageSummary &page : pages) {
        if (page.area)
            areas.insert(*page.area);
    }
    QStringList parts;
    if (fresh > 0)
        parts << (fresh == 1 ? u"1 página nueva"_s : u"%1 páginas nuevas"_s.arg(fresh));
    if (updated > 0)
        parts << (updated == 1 ? u"1 actualizada"_s : u"%1 actualizadas"_s.arg(updated));
    if (!areas.isEmpty())
        parts << (areas.size() == 1 ? u"1 área"_s : u"%1 áreas"_s.arg(areas.size()));
    return parts.join(u" \u00B7 "_s);
}

std::optional<AgentEndpoint> DocumentWithAIModel::setupEndpoint() const
{
    if (!m_created)
        return std::nullopt;
    // The token comes from the access made in this model, so there is no endpoint before one is
    // made or after reconnect() drops it.
    return endpoint(m_created->token);
}

std::optional<QString> DocumentWithAIModel::productName() const
{
    const std::optional<Product> product = m_state.selectedProduct();
    return product ? std::optional<QString>(product->name) : std::nullopt;
}

QString DocumentWithAIModel::title() const
{
    return u"Documenta «%1» con IA"_s.arg(productName().value_or(u"tu producto"_s));
}

QString DocumentWithAIModel::prompt() const
{
    return DocumentRequest::prompt(productName(), choices());
}

QString DocumentWithAIModel::openHint() const
{
    return DocumentRequest::openHint(agent(), productName());
}

std::optional<QString> DocumentWithAIModel::cloneCommand() const
{
    const std::optional<Product> product = m_state.selectedProduct();
    return DocumentRequest::cloneCommand(product ? product->githubRepo : std::nullopt,
                                         m_state.github().endpoints().web);
}

std::optional<QUrl> DocumentWithAIModel::claudeChatLink() const
{
    if (agent() != DocumentingAgent::claude)
        return std::nullopt;
    return AgentSetup::claudeChat(prompt());
}

std::optional<QString> DocumentWithAIModel::lastUse(const QDateTime &now) const
{
    const std::optional<AccessToken> access = connected();
    const std::optional<QDateTime> used
        = access && access->lastUsedAt ? ServerDate::parse(*access->lastUsedAt) : std::nullopt;
    // Covers both no connected access and a date that could not be read.
    if (!used)
        return std::nullopt;
    return u"Último uso "_s + RelativeDate::format(*used, now);
}

std::optional<QUuid> DocumentWithAIModel::documentationTarget() const
{
    // The overview page wins even when nothing has arrived; otherwise the target is the most
    // recently edited arrival, or nothing.
    if (const std::optional<PageSummary> overview = m_state.github().overviewPage())
        return overview->id;
    const QList<PageSummary> pages = arrived();
    return pages.isEmpty() ? std::nullopt : std::optional<QUuid>(pages.first().id);
}

bool DocumentWithAIModel::connectDone() const
{
    return connected() && !m_reconnecting;
}

bool DocumentWithAIModel::askDone() const
{
    // Needs both the request copied last and an arrival. Copying another value afterwards replaces
    // the key, and the step is no longer done.
    return m_copied == u"prompt"_s && !arrived().isEmpty();
}

// --- Actions

QCoro::Task<void> DocumentWithAIModel::start()
{
    return reloadTokens();
}

void DocumentWithAIModel::startWatching()
{
    // One timer serves the model, so a repeated call must not start a second series of passes.
    if (m_watch)
        return;
    m_watch = m_state.clock().createTimer();
    connect(m_watch.get(), &ClockTimer::timeout, this,
            [this] { startDetached(this, watchPass(), logFailure(u"mirar las páginas que llegan"_s)); });
    m_watch->start(pollInterval);
}

QCoro::Task<void> DocumentWithAIModel::watchPass()
{
    // The model may be destroyed while a pass is suspended; its members may be touched after a
    // co_await only if this pointer is still set.
    QPointer<DocumentWithAIModel> self(this);
    m_polling = true;
    co_await poll();
    if (!self)
        co_return;
    m_polling = false;
    // The next pass comes four seconds after this one ended.
    if (m_watch)
        m_watch->start(pollInterval);
}

QCoro::Task<void> DocumentWithAIModel::poll()
{
    QPointer<DocumentWithAIModel> self(this);
    AppState &state = m_state;
    // Tokens are reloaded only while a use is still awaited, since lastUsedAt is what turns an
    // access into a connected one.
    if ((m_created && !connected()) || m_reconnecting) {
        co_await reloadTokens();
        if (!self)
            co_return;
    }
    if ((connected() && !m_reconnecting) || m_created) {
        co_await state.sync();
        if (!self)
            co_return;
    }
    // The end of a reconnection: reconnect() clears m_created, createAccess() leads to a new
    // access, and the first pass that sees that one used gets here. An older access cannot end it,
    // because connected() looks only at the created one.
    if (m_reconnecting && m_created && connected()) {
        m_reconnecting = false;
        Q_EMIT changed();
    }
}

void DocumentWithAIModel::createAccess()
{
    makeAccess(u"Documentar con IA"_s, true, u"crear el acceso para documentar"_s);
}

void DocumentWithAIModel::accessMade(DocumentingAgent, NewAccessToken made)
{
    m_created = Created{made.id, std::move(made.token)};
    // A new access starts with nothing marked as copied, so askDone() also waits for the request
    // to be copied again.
    m_copied.reset();
}

void DocumentWithAIModel::reconnect()
{
    m_reconnecting = true;
    // Forgets the access here only; nothing in this method revokes it.
    m_created.reset();
    Q_EMIT changed();
}

void DocumentWithAIModel::copy(const QString &text, const QString &key)
{
    Clipboard::copy(text);
    m_copied = key;
    Q_EMIT changed();
}

void DocumentWithAIModel::openInClaude()
{
    const std::optional<QUrl> link = claudeChatLink();
    if (!link)
        return;
    // Copied before the link opens, so the request is also there to paste.
    copy(prompt(), u"prompt"_s);
    m_state.openURL(*link);
}

void DocumentWithAIModel::openInClaudeCode()
{
    // Built once, so the clipboard and the terminal get the same text.
    const QString request = prompt();
    copy(request, u"prompt"_s);
    const std::optional<ClaudeCode::Status> &status = m_state.ai().claudeStatus();
    // Without a known path the bare name is used, which the script's shell looks up in its PATH.
    const QString program = status && status->path ? *status->path : u"claude"_s;
    // The copy above must come first: the error message tells the user that the request is already
    // on the clipboard.
    if (!ClaudeCodeTerminal::open(program, m_state.project().projectFolder(), request, m_openTerminal))
        showError(u"No se ha podido abrir una terminal. La petición está copiada: pégala en Claude Code."_s);
}

} // namespace tavorn
