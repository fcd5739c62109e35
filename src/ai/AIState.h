#pragma once

#include "ai/ClaudeCodeSetup.h"
#include "ai/ClaudeCodeStatus.h"
#include "ai/ClaudeUsage.h"
#include "ai/PMJob.h"
#include "app/Observed.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;

// The AI engine's state: the Claude plan usage, the Anthropic key, the one
// visible AI job and what is known of the local Claude Code program.
class AIState final : public QObject
{
    Q_OBJECT
public:
    explicit AIState(AppState &state);

    // Mirrored in the setting "claudeUsage": every change is written back.
    const std::optional<ClaudeUsage> &claudeUsage() const { return m_claudeUsage; }
    void setClaudeUsage(const std::optional<ClaudeUsage> &usage);

    // The access token with which the local Claude Code reaches the MCP
    // endpoint: the one kept in the keychain account "pm-mcp-token" when it
    // was made for the signed-in user, else a new writable token
    // "Tavorn · Tavorn", kept there with that user's id. It outlives
    // sign-out. Throws when there is no session or the backend refuses.
    QCoro::Task<QString> pmToken();
    static inline const QString pmTokenAccount = u"pm-mcp-token"_s;

    TAVORN_OBSERVED(std::optional<QString>, anthropicKeyHint, setAnthropicKeyHint);
    TAVORN_STORED(std::optional<QString>, anthropicKey, setAnthropicKey);
    TAVORN_OBSERVED(std::optional<PMJob>, pmJob, setPmJob);
    TAVORN_OBSERVED(std::optional<ClaudeCode::Status>, claudeStatus, setClaudeStatus);
    TAVORN_OBSERVED(std::optional<QString>, claudeConnecting, setClaudeConnecting);
    TAVORN_OBSERVED(std::optional<QString>, claudeConnectError, setClaudeConnectError);
    TAVORN_OBSERVED(std::optional<int>, claudeDownloadedMB, setClaudeDownloadedMB);
    // Open views showing the Claude Code connection; the install flow goes on
    // to the browser sign-in only while this is not zero.
    TAVORN_OBSERVED(int, claudeWatching, setClaudeWatching, 0);

    // Reads the stored Anthropic key; nothing stored leaves it unset.
    void loadAnthropicKey();

    // Reads the Claude Code status when it is not known yet and, with the
    // program signed in, takes a fresh plan-usage reading. A probe that reports
    // nothing keeps the old reading.
    QCoro::Task<void> refreshClaudeUsage();

    // How the Claude Code set-up operations run (tests shorten the limits).
    const ClaudeCode::Setup &claudeSetup() const { return m_claudeSetup; }
    void setClaudeSetup(ClaudeCode::Setup setup) { m_claudeSetup = std::move(setup); }

Q_SIGNALS:
    void claudeUsageChanged();
    void anthropicKeyHintChanged();
    void pmJobChanged();
    void claudeStatusChanged();
    void claudeConnectingChanged();
    void claudeConnectErrorChanged();
    void claudeDownloadedMBChanged();
    void claudeWatchingChanged();

private:
    AppState &m_state;
    std::optional<ClaudeUsage> m_claudeUsage;
    ClaudeCode::Setup m_claudeSetup;
};

} // namespace tavorn
