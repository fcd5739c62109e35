#pragma once

#include "ai/AnthropicAPI.h"
#include "ai/ClaudeCodeSetup.h"
#include "ai/ClaudeCodeStatus.h"
#include "ai/ClaudeUsage.h"
#include "ai/PMJob.h"
#include "ai/PMJobOrigin.h"
#include "app/Observed.h"
#include "platform/CancellationToken.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedTask.h"

#include "ai/ClaudeRun.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;
class ClockTimer;
class NotificationCenter;

// The end of one job of the runner: whether the program reported success,
// and the job's number, with which its caller may still change it.
struct PMRun
{
    bool success = false;
    quint64 generation = 0;
    // The job got as far as its closing pass, where it notifies when asked:
    // false when it never ran (Claude Code or Tavorn missing).
    bool closed = false;
    // "Parar", or the program's long silence, ended it: its job says why.
    bool stopped = false;
};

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

    // The access token of the app's own Claude Code jobs, with its user and
    // its id on the backend (none for items of older builds).
    struct JobToken
    {
        QUuid userID;
        QString token;
        std::optional<QUuid> tokenID;
    };

    // The access token with which the local Claude Code reaches the MCP
    // endpoint: the one held for the signed-in user since it was made or
    // read in this run, else the one kept in the keychain account
    // "pm-mcp-token" for that user, else a new writable token
    // "Tavorn · Tavorn", kept there with that user's id and the token's (and
    // held for the run, so a keychain that refuses it does not make a token
    // a job). Throws when there is no session or the backend refuses.
    QCoro::Task<QString> pmToken();
    // A token the endpoint refused: revokes it where the backend still
    // knows it (a failure only warns), forgets it and makes a new one.
    QCoro::Task<QString> replacePMToken();
    // At sign-out: deletes the signed-in user's job token on the backend,
    // then forgets it here and in the keychain, so the write access it gives ends with the
    // session. When the backend cannot be reached the item stays, and the
    // next sign-out of that user tries again. Never throws.
    QCoro::Task<void> revokePMToken();
    static inline const QString pmTokenAccount = u"pm-mcp-token"_s;
    // The name of that token among the account's accesses.
    static inline const QString pmTokenName = u"Tavorn · Tavorn"_s;

    TAVORN_OBSERVED(std::optional<QString>, anthropicKeyHint, setAnthropicKeyHint);
    TAVORN_STORED(std::optional<QString>, anthropicKey, setAnthropicKey);
    // The key in use could not be stored: this desktop has no working keychain.
    TAVORN_OBSERVED(bool, anthropicKeyNotRemembered, setAnthropicKeyNotRemembered, false);
    TAVORN_OBSERVED(std::optional<PMJob>, pmJob, setPmJob);
    TAVORN_OBSERVED(std::optional<ClaudeCode::Status>, claudeStatus, setClaudeStatus);
    // A read of the status runs: "Comprobar" waits for it, as a press now
    // would only join it.
    TAVORN_OBSERVED(bool, claudeStatusReading, setClaudeStatusReading, false);
    TAVORN_OBSERVED(std::optional<QString>, claudeConnecting, setClaudeConnecting);
    TAVORN_OBSERVED(std::optional<QString>, claudeConnectError, setClaudeConnectError);
    TAVORN_OBSERVED(std::optional<int>, claudeDownloadedMB, setClaudeDownloadedMB);
    // Open views showing the Claude Code connection; the install flow goes on
    // to the browser sign-in only while this is not zero.
    TAVORN_OBSERVED(int, claudeWatching, setClaudeWatching, 0);

    // Runs one AI job on Claude Code in `folder` (the application's own
    // folder when empty) and shows it in pmJob: its steps, a sync whenever
    // the program writes a page, and at the end a sync, the product
    // manager's data and, with `notify`, a notification. Only one job runs
    // at a time: while the runner is busy this returns false at once.
    // Cancelling `cancellation` stops the program as cancelPMJob() does and
    // keeps the job's error as the canceller set it. Never throws.
    // `origin` tells which screen asked for the job and how to ask again.
    QCoro::Task<bool> runPM(QString title, QString prompt, std::optional<QString> folder, bool notify, bool canBuild,
                            PMJobOrigin origin = {});
    // The same, with the job's number for later changes through changePMJob.
    // `pageID` is the job's page from its start.
    QCoro::Task<PMRun> runPMJob(QString title, QString prompt, std::optional<QString> folder, bool notify,
                                bool canBuild, std::optional<QUuid> pageID = std::nullopt,
                                std::optional<CancellationToken> cancellation = std::nullopt, PMJobOrigin origin = {});
    // Stops the running job's program; the job still ends as usual, with its
    // closing sync, data load and notification, but as "Parado." and never
    // as done (its half-written summary is not kept).
    void cancelPMJob();
    static inline const QString stoppedText = u"Parado."_s;
    // A job whose program prints nothing for this long is stopped the same
    // way, with idleStopText() as its error. Ten minutes unless set.
    std::chrono::milliseconds jobIdleLimit() const { return m_jobIdleLimit; }
    void setJobIdleLimit(std::chrono::milliseconds limit) { m_jobIdleLimit = limit; }
    static QString idleStopText(std::chrono::milliseconds limit);
    // Whether the visible job is the one running on the runner (not a
    // record shown while it waits), so that cancelPMJob() stops it.
    bool visibleJobRuns() const { return m_busyRuns && m_busyGeneration == m_jobGeneration; }
    // Whether cancelPMJob() would stop the visible job: it runs, or it holds
    // the runner while getting ready with a stop of its own.
    bool visibleJobStops() const { return m_busyGeneration == m_jobGeneration && m_jobStop.has_value(); }
    // The stop of job `generation` while it holds the runner to get ready
    // (begun with beginPMJob, before its run): cancelPMJob() cancels it as it
    // stops a running program. It goes with the runner.
    CancellationToken preparingStop(quint64 generation);

    // Starts a visible job while the runner is free and makes the runner
    // busy with it until the job is marked not running or its run ends: its
    // number, or nothing while the runner is busy.
    std::optional<quint64> beginPMJob(const QString &title, const std::optional<QUuid> &pageID = std::nullopt,
                                      PMJobOrigin origin = {});
    // Where the visible job was asked for; empty for a shown record.
    const PMJobOrigin &pmJobOrigin() const { return m_jobOrigin; }
    // Asks for the visible job again when it has ended with an error and its
    // screen said how.
    void retryPMJob();
    // Changes the visible job only while it is still the job of that number,
    // so a late event or caller never lands on a newer job.
    bool changePMJob(quint64 generation, const std::function<void(PMJob &)> &change);
    // Takes the visible job away while it is still the job of that number,
    // freeing the runner it held (unless its program still runs).
    bool dropPMJob(quint64 generation);
    // Shows a record that does not hold the runner (a build getting ready);
    // the job it replaces, if running on Claude Code, goes on unseen; one
    // that only held the runner (getting ready to run) lets it go. Its
    // number.
    quint64 showPMJob(const PMJob &job);
    // The number of the visible job: right after runPMJob() is called, that
    // of the job it started, when the runner took it.
    quint64 pmJobGeneration() const { return m_jobGeneration; }
    // The title of the job that holds the runner; nothing while it is free.
    // Only this decides whether another job may start, not the visible job.
    const std::optional<QString> &busyJob() const { return m_busyJob; }

    // Claude Code is known and signed in, or an Anthropic key is stored.
    bool pmReady() const;
    // A Claude Code failure text as the message shown to the user.
    static QString friendly(const QString &text);
    // Posts one desktop notification now, unless notifications are off.
    void notifyPM(const QString &title, const QString &body);
    // What a click on a job's notification opens: the job's product and its
    // page, or the home that asked for it (the keys VisitsState opens).
    QVariantMap jobNotificationInfo() const;
    void setNotificationCenter(NotificationCenter *center) { m_notifications = center; }

    // The folder jobs without a code folder run in.
    static QString applicationFolder();

    // The key, the month's spending and the cap belong to one user on this
    // computer: the signed-in one (else the owner of the open local copy).
    // Reads that user's stored Anthropic key ("anthropic.<user id>");
    // nothing stored, or bytes that are not UTF-8, leave it unset. The item
    // "anthropic" of older builds, of unknown owner, is deleted unread.
    void loadAnthropicKey();
    // Tests a key the user typed (blanks around it taken off) and keeps it
    // in the user's keychain item; Anthropic's refusal or a failed request
    // is thrown unchanged and the key held before stays. An empty text does
    // nothing; with nobody signed in it throws. When the keychain refuses
    // the key, it is used until the app quits and anthropicKeyNotRemembered
    // says so.
    QCoro::Task<void> connectAnthropic(QString key);
    // Forgets the key here and in the user's keychain item.
    void disconnectAnthropic();
    // At sign-out: the key leaves memory, its keychain item stays for its
    // user's next sign-in.
    void forgetAnthropicKey();
    static QString anthropicAccount(const QUuid &userID);
    // Where keys are tested: Anthropic's own address (tests: the stand-in).
    const AnthropicAPI &anthropicAPI() const { return m_anthropicAPI; }
    void setAnthropicAPI(AnthropicAPI api) { m_anthropicAPI = std::move(api); }

    // The dollars the user spent through the key in this calendar month,
    // kept in the setting "pm.spent.<user id>.<year>-<month>" (0 when nothing
    // is stored or nobody is signed in).
    double monthSpent() const;
    void setMonthSpent(double dollars);
    // The most the user's key may spend in a month, "pm.monthlyCap.<user
    // id>": 5 when it holds no number; a negative, non-finite or missing cap
    // is stored as 0.
    double monthlyCap() const;
    void setMonthlyCap(double cap);

    // Installs Claude Code when its path is not known (claudeDownloadedMB
    // following the download), then signs it in while a view watches, or
    // else reads its status and notifies. A call while one runs returns at
    // once. Never throws: a failed install becomes claudeConnectError.
    QCoro::Task<void> connectClaude();

    // Reads the Claude Code status when it is not known yet and, with the
    // program signed in, takes a fresh plan-usage reading. A probe that reports
    // nothing keeps the old reading. Says, in Spanish, why no reading came;
    // nothing when one did. A call while a reading runs waits for that one;
    // a reading that ends after the sign-out keeps nothing.
    QCoro::Task<std::optional<QString>> refreshClaudeUsage();
    // Whether this sign-in can send plan-usage readings at all: only a Claude
    // subscription's does.
    static bool sendsUsage(const ClaudeCode::Status &status);
    // Said where the plan usage would show when the sign-in sends none.
    static inline const QString noUsageReadings
        = u"Claude Code no manda los límites de uso con esta forma de entrar (no es una suscripción de Claude): "
          "aquí no habrá lectura."_s;
    // Reads the Claude Code status afresh; a call while a read runs waits
    // for that one ("Comprobar" pressed twice runs the program once).
    QCoro::Task<void> refreshClaudeStatus();

    // How the Claude Code set-up operations run (tests shorten the limits).
    const ClaudeCode::Setup &claudeSetup() const { return m_claudeSetup; }
    void setClaudeSetup(ClaudeCode::Setup setup) { m_claudeSetup = std::move(setup); }

Q_SIGNALS:
    void claudeUsageChanged();
    void anthropicKeyHintChanged();
    void anthropicKeyNotRememberedChanged();
    void pmJobChanged();
    void claudeStatusChanged();
    void claudeStatusReadingChanged();
    void claudeConnectingChanged();
    void claudeConnectErrorChanged();
    void claudeDownloadedMBChanged();
    void claudeWatchingChanged();
    void monthSpentChanged();
    void monthlyCapChanged();
    void busyJobChanged();

private:
    QCoro::Task<std::optional<QString>> readClaudeUsage();
    QCoro::Task<void> readClaudeStatus();
    QCoro::Task<bool> runJob(quint64 generation, QString prompt, QString folder, bool canBuild,
                             std::optional<CancellationToken> cancellation, CancellationToken stop);
    // Stops the running job with `reason` as its error.
    void stopJob(const QString &reason);
    QCoro::Task<bool> tokenAccepted(QString mcpURL, QString token);
    QCoro::Task<void> endJob(quint64 generation, QString title, bool success, bool notify);
    // Frees the runner when job `generation` holds it.
    void releaseRunner(quint64 generation);
    std::optional<JobToken> knownPMToken(const QUuid &userID);
    std::optional<QUuid> keyOwner() const;
    std::optional<QString> monthKey() const;
    // Reads the download folder now and every half second until dropped.
    std::unique_ptr<ClockTimer> watchDownload();

    AppState &m_state;
    QPointer<NotificationCenter> m_notifications;
    quint64 m_jobGeneration = 0;
    PMJobOrigin m_jobOrigin;
    // The job that holds the runner (0: free) and its title.
    quint64 m_busyGeneration = 0;
    std::optional<QString> m_busyJob;
    // Whether the job holding the runner is inside runPMJob.
    bool m_busyRuns = false;
    // The running job's program, while it runs.
    ClaudeCode::Stream *m_runningStream = nullptr;
    // Stops the job inside runPMJob ("Parar", the idle limit), and why.
    std::optional<CancellationToken> m_jobStop;
    quint64 m_jobStopGeneration = 0;
    QString m_stopReason;
    std::chrono::milliseconds m_jobIdleLimit = std::chrono::minutes(10);
    std::optional<ClaudeUsage> m_claudeUsage;
    SharedTask<std::optional<QString>> m_usageReading;
    SharedTask<void> m_statusReading;
    std::optional<JobToken> m_jobToken;
    ClaudeCode::Setup m_claudeSetup;
    AnthropicAPI m_anthropicAPI = AnthropicAPI::main();
};

} // namespace tavorn
