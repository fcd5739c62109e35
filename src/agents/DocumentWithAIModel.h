#pragma once

#include "agents/AgentAccesses.h"
#include "agents/DocumentRequest.h"
#include "ai/ClaudeCodeSetup.h"
#include "model/PageSummary.h"

#include <QDateTime>
#include <QHash>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace tavorn {

class ClockTimer;

// What the documenting sheet knows and does while another AI documents the
// selected product: the chosen AI and what to ask for, the account's
// accesses and which one counts as connected, the access made here (its
// token lives only in this object), the pages that arrived since it opened,
// and the watch every four seconds that brings them in. Nothing goes to the
// backend from the watch until an access is connected or made.
class DocumentWithAIModel final : public AgentAccesses
{
    Q_OBJECT
public:
    static inline const QString specsKey = u"documentSpecs"_s;
    static inline const QString guidesKey = u"documentGuides"_s;
    static inline const QString decisionsKey = u"documentDecisions"_s;
    static constexpr std::chrono::milliseconds pollInterval = std::chrono::seconds(4);
    // Rows the arrival list shows; the summary counts them all.
    static constexpr int listedArrivals = 40;

    struct Created
    {
        QUuid id;
        QString token;
    };

    // Takes the baseline: each page's edit time as the sheet opens.
    // `allowLoopbackHttp`: the endpoint may be plain http on this machine
    // (a test build).
    DocumentWithAIModel(AppState &state, UserDefaults &defaults, bool allowLoopbackHttp, QObject *parent = nullptr);
    ~DocumentWithAIModel() override;

    // --- Choices, kept in the user defaults

    DocumentRequest::Choices choices() const;
    void setIncludeSpecs(bool on);
    void setIncludeGuides(bool on);
    void setIncludeDecisions(bool on);

    // --- State while the sheet is open

    const std::optional<Created> &created() const { return m_created; }
    bool reconnecting() const { return m_reconnecting; }
    const std::optional<QString> &copied() const { return m_copied; }
    const QHash<QUuid, QDateTime> &baseline() const { return m_baseline; }
    bool watching() const;
    // A pass of the watch is under way (tests wait for its end).
    bool polling() const { return m_polling; }

    // --- Derived

    // The access taken as the other AI's: the access made here once it has
    // been used, else (nothing made here) the newest writable one ever used.
    std::optional<AccessToken> connected() const;
    // A connected access and not connecting another, or one made here.
    bool canAsk() const;
    // Pages of the selected product that are new or changed since the
    // sheet opened, latest edit first.
    QList<PageSummary> arrived() const;
    bool isNew(const PageSummary &page) const;
    // "2 páginas nuevas · 1 actualizada · 1 área"; empty for no pages.
    QString arrivalSummary(const QList<PageSummary> &pages) const;
    // The endpoint and the token made here, for the setup steps; nothing
    // when either is missing or unfit for a connection text.
    std::optional<AgentEndpoint> setupEndpoint() const;

    std::optional<QString> productName() const;
    QString title() const;
    QString prompt() const;
    QString openHint() const;
    std::optional<QString> cloneCommand() const;
    // The new Claude conversation with the request, offered for Claude only.
    std::optional<QUrl> claudeChatLink() const;
    // "Último uso hace 3 minutos" when the connected access's last use reads.
    std::optional<QString> lastUse(const QDateTime &now) const;
    // What "Ver la documentación" opens: the overview, else the first arrival.
    std::optional<QUuid> documentationTarget() const;

    bool connectDone() const;
    bool askDone() const;

    // --- Actions

    // The first load of the accesses; loaded() holds after it, well or badly.
    QCoro::Task<void> start();
    // Begins the watch: a pass every four seconds after the previous one
    // ended, for as long as this object lives.
    void startWatching();
    // One pass of the watch.
    QCoro::Task<void> poll();
    // Makes a writable access for the chosen AI; ignored while one is made.
    void createAccess();
    // "Conectar otra IA": back to the choice; nothing is revoked.
    void reconnect();
    // Puts `text` on the clipboard and remembers `key` as copied last.
    void copy(const QString &text, const QString &key);
    // Copies the request and opens it in a new Claude conversation.
    void openInClaude();
    // Copies the request and opens Claude Code with it in a terminal, in
    // the product's code folder when one is known.
    void openInClaudeCode();
    void setTerminalOpener(ClaudeCode::TerminalOpener opener) { m_openTerminal = std::move(opener); }

private:
    void accessMade(DocumentingAgent agent, NewAccessToken made) override;
    QCoro::Task<void> watchPass();

    std::unique_ptr<ClockTimer> m_watch;
    ClaudeCode::TerminalOpener m_openTerminal = ClaudeCode::openInTerminal;
    std::optional<Created> m_created;
    bool m_reconnecting = false;
    bool m_polling = false;
    std::optional<QString> m_copied;
    QHash<QUuid, QDateTime> m_baseline;
};

} // namespace tavorn
