/*
 * Keeps the access token that Claude Code jobs use, and the last known plan usage and program
 * status. A token is looked up in memory, then in the keychain, and created on the backend only
 * when neither holds one for the signed-in user; replacing and revoking start from that same
 * lookup. Usage and status readings are shared tasks, so overlapping callers wait for one run.
 * Since the object or the session can end during a wait, the coroutines check again before they
 * touch members.
 */
#include "ai/AIState.h"

#include "agents/MCPAccess.h"
#include "ai/ClaudeUsageProbe.h"
#include "app/AppLog.h"
#include "app/AppState.h"
#include "backend/SupabaseError.h"
#include "platform/Json.h"
#include "platform/Uuid.h"

#include <QJsonDocument>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

// Starts from the usage saved in the settings, so the last reading can be shown before the program
// has run again.
AIState::AIState(AppState &state) : QObject(&state), m_state(state), m_claudeUsage(ClaudeUsage::saved(state.defaults()))
{ }

namespace {

// The stored form: {"userID": "<upper-case UUID>", "token": "<secret>",
// "tokenID": "<upper-case UUID>"}; items kept before the token's id was
// stored lack "tokenID". Anything else (such as a bare token of unknown
// owner) is no token.
std::optional<AIState::JobToken> storedTokenFor(const QByteArray &data, const QUuid &userID)
{
    try {
        const QJsonObject object = Json::parseObject(data);
        // One keychain account serves whoever signs in, so the owner is compared before the token
        // is used. If user A's item is found while B is signed in, it counts as absent and
        // pmToken() makes one for B.
        if (Json::required<QUuid>(object, u"userID"_s) != userID)
            return std::nullopt;
        return AIState::JobToken{userID, Json::required<QString>(object, u"token"_s),
                                 Json::optional<QUuid>(object, u"tokenID"_s)};
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<AIState::JobToken> AIState::knownPMToken(const QUuid &userID)
{
    // Memory comes first because it may hold a token the keychain refused to store. A token held
    // for another user is passed over, not cleared.
    if (m_jobToken && m_jobToken->userID == userID)
        return m_jobToken;
    if (const std::optional<QByteArray> stored = m_state.keychain().load(pmTokenAccount))
        return storedTokenFor(*stored, userID);
    return std::nullopt;
}

QCoro::Task<QString> AIState::pmToken()
{
    SupabaseClient *client = m_state.client();
    if (!client)
        throw SupabaseError::notConfigured();
    if (!client->session())
        throw SupabaseError::notSignedIn();
    const QUuid userID = client->session()->userID;
    if (std::optional<JobToken> known = knownPMToken(userID)) {
        // Held from now on, so later jobs of this run skip the keychain.
        m_jobToken = known;
        co_return known->token;
    }
    // The request can outlive this object. The token is then still returned to the caller, but
    // nothing is stored.
    QPointer<AIState> self(this);
    const NewAccessToken created = co_await m_state.mcp().createAccessToken(pmTokenName, true);
    if (self) {
        // Held here as well: on a desktop whose keychain refuses it, the one
        // token serves every job of this run and sign-out still revokes it.
        m_jobToken = JobToken{userID, created.token, created.id};
        const QJsonObject stored{
            {u"userID"_s, Uuid::upper(userID)}, {u"token"_s, created.token}, {u"tokenID"_s, Uuid::upper(created.id)}};
        m_state.keychain().save(QJsonDocument(stored).toJson(QJsonDocument::Compact), pmTokenAccount);
    }
    co_return created.token;
}

QCoro::Task<QString> AIState::replacePMToken()
{
    SupabaseClient *client = m_state.client();
    if (client && client->session()) {
        // Read before the two removals below, which would lose the id needed to revoke it.
        const std::optional<JobToken> old = knownPMToken(client->session()->userID);
        // Both copies must go before pmToken() runs at the end, or it would find the refused token
        // and return it again. With no session this block is skipped and pmToken() throws the
        // matching error.
        m_jobToken.reset();
        m_state.keychain().remove(pmTokenAccount);
        QPointer<AIState> self(this);
        if (old && old->tokenID) {
            try {
                co_await m_state.mcp().revokeAccessToken(*old->tokenID);
            } catch (const std::exception &failure) {
                // Refused already, most likely revoked in the access screen.
                qCWarning(appLog, "Tavorn: no se pudo revocar el acceso anterior de los trabajos de IA: %s",
                          qUtf8Printable(messageOf(failure)));
            }
            if (!self)
                throw SupabaseError::notSignedIn();
        }
    }
    co_return co_await pmToken();
}

QCoro::Task<void> AIState::revokePMToken()
{
    SupabaseClient *client = m_state.client();
    // The revocation needs the user's session, so this has to run before the session is dropped;
    // afterwards it returns without doing anything.
    if (!client || !client->session())
        co_return;
    const std::optional<JobToken> stored = knownPMToken(client->session()->userID);
    if (!stored)
        co_return;
    QPointer<AIState> self(this);
    try {
        std::optional<QUuid> tokenID = stored->tokenID;
        if (!tokenID) {
            // An item from before ids were kept: its row is the one whose
            // hint shows this token's first and last letters.
            const QList<AccessToken> listedTokens = co_await m_state.mcp().accessTokens();
            for (const AccessToken &listed : listedTokens) {
                if (listed.hint.startsWith(stored->token.left(8)) && listed.hint.endsWith(stored->token.right(4)))
                    tokenID = listed.id;
            }
        }
        if (tokenID)
            co_await m_state.mcp().revokeAccessToken(*tokenID);
    } catch (const std::exception &failure) {
        // Kept: the next sign-out of this user tries again.
        qCWarning(appLog, "Tavorn: no se pudo revocar el acceso de los trabajos de IA: %s",
                  qUtf8Printable(messageOf(failure)));
        co_return;
    }
    if (!self)
        co_return;
    // Reached only when no backend call threw, so a failed revocation leaves both copies for
    // another try.
    m_jobToken.reset();
    m_state.keychain().remove(pmTokenAccount);
}

void AIState::setClaudeUsage(const std::optional<ClaudeUsage> &usage)
{
    // An equal reading neither writes the settings nor wakes the views.
    if (usage == m_claudeUsage)
        return;
    m_claudeUsage = usage;
    ClaudeUsage::setSaved(m_state.defaults(), m_claudeUsage);
    Q_EMIT claudeUsageChanged();
}

bool AIState::sendsUsage(const ClaudeCode::Status &status)
{
    return status.authMethod == ClaudeCode::subscriptionAuthMethod;
}

QCoro::Task<std::optional<QString>> AIState::refreshClaudeUsage()
{
    // One reading at a time: each one runs the program.
    if (!m_usageReading.isRunning())
        m_usageReading = SharedTask<std::optional<QString>>::start(readClaudeUsage());
    // The copy keeps this caller on the reading it joined, even if the member is given a new one
    // meanwhile.
    const SharedTask<std::optional<QString>> reading = m_usageReading;
    co_return co_await reading.join();
}

QCoro::Task<std::optional<QString>> AIState::readClaudeUsage()
{
    QPointer<AIState> self(this);
    // Taken before the first wait, so a sign-out during either program run is noticed and its
    // result dropped.
    const CancellationToken session = m_state.sessionScope();
    if (!claudeStatus()) {
        ClaudeCode::Status status = co_await ClaudeCode::status(m_claudeSetup);
        if (!self || session.isCancelled())
            co_return std::nullopt;
        setClaudeStatus(status);
    }
    // A copy, because a status refresh may replace the observed value while the probe below runs.
    // It is set by now: either known beforehand or stored just above.
    const ClaudeCode::Status status = *claudeStatus();
    if (!status.path)
        co_return u"No encuentro Claude Code en este ordenador: no hay a quién preguntar."_s;
    if (!status.loggedIn)
        co_return u"Claude Code no tiene la sesión iniciada: entra con tu cuenta de Claude para ver tus límites."_s;
    // Its program ends with the session.
    const std::optional<ClaudeUsage> reading
        = co_await ClaudeCode::checkUsage(*status.path, std::chrono::seconds(120), session);
    if (!self || session.isCancelled())
        co_return std::nullopt;
    // Only a real reading replaces the old one. The cases below leave it as it was and tell the
    // user whether trying again can help.
    if (reading) {
        setClaudeUsage(reading);
        co_return std::nullopt;
    }
    if (!sendsUsage(status))
        co_return noUsageReadings;
    co_return u"Claude Code no ha mandado ninguna lectura de tus límites. Vuelve a probar en un rato."_s;
}

QCoro::Task<void> AIState::refreshClaudeStatus()
{
    if (!m_statusReading.isRunning())
        m_statusReading = SharedTask<void>::start(readClaudeStatus());
    const SharedTask<void> reading = m_statusReading;
    co_await reading.join();
}

QCoro::Task<void> AIState::readClaudeStatus()
{
    QPointer<AIState> self(this);
    const CancellationToken session = m_state.sessionScope();
    setClaudeStatusReading(true);
    ClaudeCode::Status status = co_await ClaudeCode::status(m_claudeSetup);
    if (!self)
        co_return;
    if (!session.isCancelled())
        setClaudeStatus(status);
    // Cleared even when the session ended and the status was dropped, or the views would go on
    // showing a read in progress.
    setClaudeStatusReading(false);
}

} // namespace tavorn
