// Connecting the AI engines: the Anthropic key with its monthly spending and
// cap, and installing and signing in Claude Code.
#include "ai/AIState.h"

#include "ai/AnthropicClient.h"
#include "app/AppState.h"
#include "backend/SupabaseError.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"

#include <QDir>
#include <QPointer>
#include <QStringDecoder>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Older builds kept one key for whoever signed in next; it is dropped unread.
const QString sharedAnthropicAccount = u"anthropic"_s;
constexpr double defaultMonthlyCap = 5;

QString monthlyCapKey(const QUuid &userID)
{
    return u"pm.monthlyCap."_s + Uuid::lower(userID);
}

QString hintOf(const QString &key)
{
    return u"…"_s + key.right(4);
}

std::optional<QString> utf8Text(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// What the install has put in ~/.claude/downloads so far, in bytes: the sizes
// of the folder's direct entries (a folder counts nothing, an unreadable
// folder is empty).
qint64 downloadedBytes()
{
    const QDir downloads(QDir::home().filePath(u".claude/downloads"_s));
    qint64 total = 0;
    const QFileInfoList entries
        = downloads.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (!entry.isDir())
            total += entry.size();
    }
    return total;
}

} // namespace

QString AIState::anthropicAccount(const QUuid &userID)
{
    return u"anthropic."_s + Uuid::lower(userID);
}

std::optional<QUuid> AIState::keyOwner() const
{
    if (const SupabaseClient *client = m_state.client(); client && client->session())
        return client->session()->userID;
    if (const LocalStore *store = m_state.store())
        return store->userID();
    return std::nullopt;
}

void AIState::loadAnthropicKey()
{
    m_state.keychain().remove(sharedAnthropicAccount);
    const std::optional<QUuid> owner = keyOwner();
    if (!owner)
        return;
    const std::optional<QByteArray> stored = m_state.keychain().load(anthropicAccount(*owner));
    if (!stored)
        return;
    const std::optional<QString> key = utf8Text(*stored);
    if (!key)
        return;
    setAnthropicKey(*key);
    setAnthropicKeyHint(hintOf(*key));
}

void AIState::forgetAnthropicKey()
{
    setAnthropicKey(std::nullopt);
    setAnthropicKeyHint(std::nullopt);
    setAnthropicKeyNotRemembered(false);
    // The next user's month and cap are their own.
    Q_EMIT monthSpentChanged();
    Q_EMIT monthlyCapChanged();
}

QCoro::Task<void> AIState::connectAnthropic(QString typed)
{
    const QString key = Text::trimWhitespace(typed);
    if (key.isEmpty())
        co_return;
    const std::optional<QUuid> owner = keyOwner();
    if (!owner)
        throw SupabaseError::notSignedIn();
    QPointer<AIState> self(this);
    const AnthropicClient client(key, m_anthropicAPI);
    co_await client.check();
    // Signed out, or another user signed in, while the key was checked.
    if (!self || keyOwner() != owner)
        co_return;
    // Without a working keychain the key lasts until the app quits.
    setAnthropicKeyNotRemembered(!m_state.keychain().save(key.toUtf8(), anthropicAccount(*owner)));
    setAnthropicKey(key);
    setAnthropicKeyHint(hintOf(key));
}

void AIState::disconnectAnthropic()
{
    if (const std::optional<QUuid> owner = keyOwner())
        m_state.keychain().remove(anthropicAccount(*owner));
    setAnthropicKey(std::nullopt);
    setAnthropicKeyHint(std::nullopt);
    setAnthropicKeyNotRemembered(false);
}

std::optional<QString> AIState::monthKey() const
{
    const std::optional<QUuid> owner = keyOwner();
    if (!owner)
        return std::nullopt;
    const QDate today = m_state.clock().now().toLocalTime().date();
    return u"pm.spent.%1.%2-%3"_s.arg(Uuid::lower(*owner)).arg(today.year()).arg(today.month());
}

double AIState::monthSpent() const
{
    const std::optional<QString> key = monthKey();
    return key ? m_state.defaults().number(*key).value_or(0) : 0;
}

void AIState::setMonthSpent(double dollars)
{
    const std::optional<QString> key = monthKey();
    if (!key)
        return;
    m_state.defaults().setValue(*key, dollars);
    Q_EMIT monthSpentChanged();
}

double AIState::monthlyCap() const
{
    const std::optional<QUuid> owner = keyOwner();
    if (!owner)
        return defaultMonthlyCap;
    return m_state.defaults().number(monthlyCapKey(*owner)).value_or(defaultMonthlyCap);
}

void AIState::setMonthlyCap(double cap)
{
    const std::optional<QUuid> owner = keyOwner();
    if (!owner)
        return;
    // Not a number, or no number at all (infinite), is no cap to keep.
    m_state.defaults().setValue(monthlyCapKey(*owner), std::isfinite(cap) && cap >= 0 ? cap : 0.0);
    Q_EMIT monthlyCapChanged();
}

std::unique_ptr<ClockTimer> AIState::watchDownload()
{
    const auto measure = [this] {
        const qint64 bytes = downloadedBytes();
        if (bytes > 0)
            setClaudeDownloadedMB(int(bytes / 1'000'000));
    };
    std::unique_ptr<ClockTimer> timer = m_state.clock().createTimer();
    timer->setSingleShot(false);
    connect(timer.get(), &ClockTimer::timeout, this, measure);
    measure();
    timer->start(std::chrono::milliseconds(500));
    return timer;
}

QCoro::Task<void> AIState::connectClaude()
{
    if (claudeConnecting())
        co_return;
    QPointer<AIState> self(this);
    // The install and its sign-in are the machine's and run to their end;
    // once the session ended, what they find is neither kept nor told.
    const CancellationToken session = m_state.sessionScope();
    const auto ended = [&] {
        if (!self)
            return true;
        if (!session.isCancelled())
            return false;
        setClaudeDownloadedMB(std::nullopt);
        setClaudeConnecting(std::nullopt);
        return true;
    };
    const ClaudeCode::Setup setup = m_claudeSetup;
    setClaudeConnectError(std::nullopt);
    std::optional<QString> path = claudeStatus() ? claudeStatus()->path : std::nullopt;
    // Installed by hand since the last look (or after a failed install):
    // found, not downloaded again.
    if (!path) {
        setClaudeConnecting(u"Buscando Claude Code…"_s);
        path = co_await ClaudeCode::locate(setup);
        if (ended())
            co_return;
    }

    if (!path) {
        setClaudeConnecting(u"Instalando Claude Code…"_s);
        setClaudeDownloadedMB(std::nullopt);
        std::unique_ptr<ClockTimer> progress = watchDownload();
        std::optional<QString> found;
        if (co_await ClaudeCode::install(setup))
            found = co_await ClaudeCode::locate(setup);
        progress.reset();
        if (ended())
            co_return;
        setClaudeDownloadedMB(std::nullopt);
        if (!found) {
            setClaudeConnecting(std::nullopt);
            setClaudeConnectError(u"No he podido instalarlo. Comprueba la conexión y vuelve a probar. "
                                  u"He buscado claude en %1 y en el PATH de tu terminal."_s.arg(
                                      ClaudeCode::searchedFolders(setup).join(u", "_s)));
            co_return;
        }
        path = found;
    }

    if (claudeWatching() != 0) {
        setClaudeConnecting(u"Entra en el navegador…"_s);
        co_await ClaudeCode::login(*path, setup);
        if (ended())
            co_return;
        const ClaudeCode::Status status = co_await ClaudeCode::status(setup);
        if (ended())
            co_return;
        setClaudeStatus(status);
        setClaudeConnecting(std::nullopt);
        co_return;
    }
    // Nobody is looking any more: the sign-in waits for the user's click.
    setClaudeConnecting(std::nullopt);
    const ClaudeCode::Status status = co_await ClaudeCode::status(setup);
    if (ended())
        co_return;
    setClaudeStatus(status);
    notifyPM(u"Claude Code instalado"_s, u"Pulsa «Entrar con Claude» en Tavorn para terminar de conectarlo."_s);
}

} // namespace tavorn
