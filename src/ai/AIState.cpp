#include "ai/AIState.h"

#include "ai/ClaudeUsageProbe.h"
#include "app/AppState.h"
#include "backend/SupabaseError.h"
#include "platform/Json.h"
#include "platform/Uuid.h"

#include <QJsonDocument>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

AIState::AIState(AppState &state) : QObject(&state), m_state(state), m_claudeUsage(ClaudeUsage::saved(state.defaults()))
{ }

namespace {

// The stored form: {"userID": "<upper-case UUID>", "token": "<secret>"}.
// Anything else (such as a bare token of unknown owner) is no token.
std::optional<QString> storedTokenFor(const QByteArray &data, const QUuid &userID)
{
    try {
        const QJsonObject object = Json::parseObject(data);
        if (Json::required<QUuid>(object, u"userID"_s) != userID)
            return std::nullopt;
        return Json::required<QString>(object, u"token"_s);
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

} // namespace

QCoro::Task<QString> AIState::pmToken()
{
    SupabaseClient *client = m_state.client();
    if (!client)
        throw SupabaseError::notConfigured();
    if (!client->session())
        throw SupabaseError::notSignedIn();
    const QUuid userID = client->session()->userID;
    if (const auto stored = m_state.keychain().load(pmTokenAccount)) {
        if (auto token = storedTokenFor(*stored, userID))
            co_return *token;
    }
    QPointer<AIState> self(this);
    const NewAccessToken created = co_await m_state.createAccessToken(u"Tavorn · Tavorn"_s, true);
    if (self) {
        const QJsonObject stored{{u"userID"_s, Uuid::upper(userID)}, {u"token"_s, created.token}};
        m_state.keychain().save(QJsonDocument(stored).toJson(QJsonDocument::Compact), pmTokenAccount);
    }
    co_return created.token;
}

void AIState::setClaudeUsage(const std::optional<ClaudeUsage> &usage)
{
    if (usage == m_claudeUsage)
        return;
    m_claudeUsage = usage;
    ClaudeUsage::setSaved(m_state.defaults(), m_claudeUsage);
    Q_EMIT claudeUsageChanged();
}

QCoro::Task<void> AIState::refreshClaudeUsage()
{
    QPointer<AIState> self(this);
    if (!claudeStatus()) {
        ClaudeCode::Status status = co_await ClaudeCode::status(m_claudeSetup);
        if (!self)
            co_return;
        setClaudeStatus(status);
    }
    const ClaudeCode::Status status = *claudeStatus();
    if (!status.path || !status.loggedIn)
        co_return;
    const std::optional<ClaudeUsage> reading = co_await ClaudeCode::checkUsage(*status.path);
    if (self && reading)
        setClaudeUsage(reading);
}

QCoro::Task<void> AIState::refreshClaudeStatus()
{
    QPointer<AIState> self(this);
    ClaudeCode::Status status = co_await ClaudeCode::status(m_claudeSetup);
    if (self)
        setClaudeStatus(status);
}

} // namespace tavorn
