// Connecting the AI engines: the Anthropic key against the stand-in, the
// month's spending and the cap, and installing Claude Code from an install
// script served over https on loopback, then signing it in.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "InstallScriptServer.h"
#include "ServiceStubs.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "ai/AnthropicError.h"
#include "ai/Money.h"
#include "platform/NotificationCenter.h"
#include "platform/Uuid.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::servicestubs;
using namespace tavorn::test;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QString goodKey = u"sk-ant-api03-abcdefgh"_s;

// The vendor's script played: it adds 700,000 bytes to ~/.claude/downloads/x
// each time the test writes ~/step<n> (and answers ~/grown<n>), then, once
// the test writes ~/finish, installs a claude that signs in with "auth login".
const QByteArray installScript = R"SH(#!/bin/bash
set -e
downloads="$HOME/.claude/downloads"
mkdir -p "$downloads"
for step in 1 2 3; do
  while [ ! -e "$HOME/step$step" ]; do sleep 0.02; done
  head -c 700000 /dev/zero >> "$downloads/x"
  touch "$HOME/grown$step"
done
while [ ! -e "$HOME/finish" ]; do sleep 0.02; done
mkdir -p "$HOME/.local/bin"
cat > "$HOME/.local/bin/claude" <<'PROGRAM'
#!/bin/sh
case "$1 $2" in
  "--version ") echo "2.1.0 (Claude Code)" ;;
  "auth status")
    if [ -e "$HOME/.signed-in" ]; then
      echo '{"loggedIn": true, "authMethod": "claude.ai", "email": "ana@example.com"}'
    else
      echo '{"loggedIn": false, "authMethod": "none"}'; exit 1
    fi ;;
  "auth login") touch "$HOME/.signed-in" ;;
esac
PROGRAM
chmod +x "$HOME/.local/bin/claude"
)SH";

QString home(const QString &name)
{
    return QDir::home().filePath(name);
}

void touch(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class AIConnectionsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
    ServiceStubs m_stubs;
    std::unique_ptr<InstallScriptServer> m_install;

    ClaudeCode::Setup setup(const QString &scriptPath = u"/install.sh"_s) const
    {
        ClaudeCode::Setup setup;
        setup.locateLimit = setup.versionLimit = setup.authStatusLimit = setup.loginLimit = 10s;
        setup.installLimit = 60s;
        setup.installScript = m_install->url(scriptPath);
        setup.openTerminal = [](const QString &) { return false; };
        return setup;
    }

    void connectToStub(StateFixture &f) const
    {
        f.state.ai().setAnthropicAPI(AnthropicAPI::at(m_stubs.baseUrl(u"anthropic"_s).toString() + u"/v1"_s));
    }

    int keyChecks() const { return m_stubs.requestLog().matching(u"anthropic"_s, u"GET"_s, u"/v1/models"_s).size(); }

private Q_SLOTS:
    void initTestCase()
    {
        useOwnRuntimeFolder(m_runtime);
        QVERIFY(m_stubs.start());
        m_stubs.anthropic().setApiKey(goodKey);
        m_install = std::make_unique<InstallScriptServer>(m_dir.path(), installScript);
        // Nothing of the test's own shell is found as claude.
        qputenv("SHELL", writeScript(m_dir.filePath(u"shell"_s), "exit 1").toUtf8());
    }

    void cleanupTestCase() { qunsetenv("CURL_CA_BUNDLE"); }

    void connectAnthropicKey()
    {
        StateFixture f;
        f.openStore();
        const QString account = AIState::anthropicAccount(f.userID);
        connectToStub(f);
        AIState &ai = f.state.ai();
        QSignalSpy hints(&ai, &AIState::anthropicKeyHintChanged);

        // Blanks and line breaks around the key are not part of it.
        blockingWait(ai.connectAnthropic(u"  "_s + goodKey + u"\n"_s));
        QCOMPARE(ai.anthropicKey(), goodKey);
        QCOMPARE(ai.anthropicKeyHint(), u"…efgh"_s);
        QCOMPARE(f.keychain.load(account), goodKey.toUtf8());
        QCOMPARE(hints.size(), 1);

        // A refused key is thrown as it came and the stored one stays.
        try {
            blockingWait(ai.connectAnthropic(u"sk-ant-wrong"_s));
            QFAIL("a wrong key was taken");
        } catch (const AnthropicError &error) {
            QVERIFY(error.isUnauthorized());
            QCOMPARE(error.message(), u"Anthropic no acepta esa clave. Comprueba que la has copiado entera."_s);
        }
        QCOMPARE(ai.anthropicKey(), goodKey);
        QCOMPARE(f.keychain.load(account), goodKey.toUtf8());

        // Nothing typed: no request, nothing changed.
        const int checks = keyChecks();
        blockingWait(ai.connectAnthropic(u" \n\t"_s));
        QCOMPARE(keyChecks(), checks);
        QCOMPARE(ai.anthropicKey(), goodKey);

        // The key belongs to its user on this computer: a new state reads it
        // back for that user only. The one key of older builds, of unknown
        // owner, is dropped unread.
        StateFixture again;
        again.keychain.save(goodKey.toUtf8(), AIState::anthropicAccount(again.userID));
        again.keychain.save("sk-ant-de-alguien", u"anthropic"_s);
        again.state.ai().loadAnthropicKey();
        QCOMPARE(again.state.ai().anthropicKeyHint(), std::nullopt); // nobody signed in
        again.openStore();
        again.state.ai().loadAnthropicKey();
        QCOMPARE(again.state.ai().anthropicKeyHint(), u"…efgh"_s);
        QVERIFY(!again.keychain.contains(u"anthropic"_s));
        StateFixture someoneElse;
        someoneElse.openStore();
        someoneElse.keychain.save(goodKey.toUtf8(), AIState::anthropicAccount(again.userID));
        someoneElse.state.ai().loadAnthropicKey();
        QCOMPARE(someoneElse.state.ai().anthropicKeyHint(), std::nullopt);

        ai.disconnectAnthropic();
        QCOMPARE(ai.anthropicKey(), std::nullopt);
        QCOMPARE(ai.anthropicKeyHint(), std::nullopt);
        QCOMPARE(f.keychain.load(account), std::nullopt);
    }

    void storedKeys_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<std::optional<QString>>("hint");
        QTest::newRow("short") << QByteArray("abc") << std::optional<QString>(u"…abc"_s);
        QTest::newRow("not UTF-8") << QByteArray("sk-\xff\xfe") << std::optional<QString>();
    }

    void storedKeys()
    {
        QFETCH(QByteArray, stored);
        QFETCH(std::optional<QString>, hint);
        StateFixture f;
        f.openStore();
        f.keychain.save(stored, AIState::anthropicAccount(f.userID));
        f.state.ai().loadAnthropicKey();
        QCOMPARE(f.state.ai().anthropicKeyHint(), hint);
        QCOMPARE(f.state.ai().anthropicKey().has_value(), hint.has_value());
    }

    void monthSpending()
    {
        StateFixture f;
        f.openStore();
        const QString spent = u"pm.spent."_s + Uuid::lower(f.userID);
        AIState &ai = f.state.ai();
        const QTimeZone zone = QTimeZone::systemTimeZone();
        f.clock.setNow(QDateTime(QDate(2026, 3, 15), QTime(12, 0), zone));
        QCOMPARE(ai.monthSpent(), 0.0);
        ai.setMonthSpent(1.25);
        QCOMPARE(f.defaults.number(spent + u".2026-3"_s), 1.25);
        QCOMPARE(ai.monthSpent(), 1.25);

        // A new month starts from nothing; the old month's value stays.
        f.clock.setNow(QDateTime(QDate(2026, 4, 1), QTime(0, 5), zone));
        QCOMPARE(ai.monthSpent(), 0.0);
        QCOMPARE(f.defaults.number(spent + u".2026-3"_s), 1.25);
        f.clock.setNow(QDateTime(QDate(2026, 12, 31), QTime(23, 55), zone));
        ai.setMonthSpent(0.5);
        QCOMPARE(f.defaults.number(spent + u".2026-12"_s), 0.5);
    }

    void monthlyCap_data()
    {
        QTest::addColumn<QVariant>("stored"); // an invalid QVariant: never set
        QTest::addColumn<double>("read");
        QTest::newRow("never set") << QVariant() << 5.0;
        QTest::newRow("set") << QVariant(12.5) << 12.5;
        QTest::newRow("zero") << QVariant(0.0) << 0.0;
        QTest::newRow("negative") << QVariant(-3.0) << 0.0;
        QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 0.0;
        QTest::newRow("infinite") << QVariant(std::numeric_limits<double>::infinity()) << 0.0;
    }

    void monthlyCap()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, read);
        StateFixture f;
        f.openStore();
        if (stored.isValid())
            f.state.ai().setMonthlyCap(stored.toDouble());
        QCOMPARE(f.state.ai().monthlyCap(), read);
        // A stored value of another type reads as the default.
        f.defaults.setValue(u"pm.monthlyCap."_s + Uuid::lower(f.userID), u"doce"_s);
        QCOMPARE(f.state.ai().monthlyCap(), 5.0);
    }

    void money_data()
    {
        QTest::addColumn<double>("dollars");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0.0 << u"0,00 $"_s;
        QTest::newRow("under a cent") << 0.004 << u"<0,01 $"_s;
        QTest::newRow("a cent") << 0.01 << u"0,01 $"_s;
        QTest::newRow("ten cents") << 0.1 << u"0,10 $"_s;
        QTest::newRow("rounded") << 12.349 << u"12,35 $"_s;
        QTest::newRow("no grouping") << 1234.5 << u"1234,50 $"_s;
        QTest::newRow("negative") << -2.0 << u"-2,00 $"_s;
    }

    void money()
    {
        QFETCH(double, dollars);
        QFETCH(QString, text);
        QCOMPARE(tavorn::money(dollars), text);
    }

    // The install grows the downloads folder in steps the test sets off:
    // the megabytes show at each half second, then the sign-in and status.
    void connectClaudeInstallsAndSignsIn()
    {
        StateFixture f;
        AIState &ai = f.state.ai();
        ai.setClaudeSetup(setup());
        ai.setClaudeWatching(1);
        QList<std::optional<QString>> stages;
        connect(&ai, &AIState::claudeConnectingChanged, this, [&] { stages.append(ai.claudeConnecting()); });
        const int requests = m_install->requests();

        QCoro::Task<void> connecting = ai.connectClaude();
        QCOMPARE(ai.claudeConnecting(), u"Buscando Claude Code…"_s);
        QTRY_COMPARE_WITH_TIMEOUT(ai.claudeConnecting(), u"Instalando Claude Code…"_s, 20'000);
        // A second call while one runs does nothing.
        blockingWait(ai.connectClaude());

        f.clock.advance(500ms);
        QCOMPARE(ai.claudeDownloadedMB(), std::nullopt);
        const int megabytes[] = {0, 1, 2};
        for (int step = 1; step <= 3; ++step) {
            touch(home(u"step%1"_s.arg(step)));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home(u"grown%1"_s.arg(step))), 20'000);
            f.clock.advance(500ms);
            QCOMPARE(ai.claudeDownloadedMB(), megabytes[step - 1]);
        }
        touch(home(u"finish"_s));

        blockingWait(std::move(connecting), 60s);
        QCOMPARE(stages,
                 (QList<std::optional<QString>>{u"Buscando Claude Code…"_s, u"Instalando Claude Code…"_s,
                                                u"Entra en el navegador…"_s, std::nullopt}));
        QCOMPARE(m_install->requests(), requests + 1);
        QCOMPARE(ai.claudeDownloadedMB(), std::nullopt);
        QCOMPARE(ai.claudeConnectError(), std::nullopt);
        QVERIFY(ai.claudeStatus());
        QCOMPARE(ai.claudeStatus()->path, home(u".local/bin/claude"_s));
        QVERIFY(ai.claudeStatus()->loggedIn);
        QCOMPARE(ai.claudeStatus()->email, u"ana@example.com"_s);
        // No progress reading comes after the install ended.
        f.clock.advance(5s);
        QCOMPARE(ai.claudeDownloadedMB(), std::nullopt);
    }

    void connectClaudeFailedDownload()
    {
        StateFixture f;
        AIState &ai = f.state.ai();
        ai.setClaudeSetup(setup(u"/missing.sh"_s));
        ai.setClaudeWatching(1);
        QFile::remove(home(u".local/bin/claude"_s));
        blockingWait(ai.connectClaude(), 60s);
        // It says where it looked.
        QCOMPARE(ai.claudeConnectError(),
                 u"No he podido instalarlo. Comprueba la conexión y vuelve a probar. "
                 u"He buscado claude en ~/.local/bin, ~/.claude/local, "
                 u"/home/linuxbrew/.linuxbrew/bin, /usr/local/bin, ~/.npm-global/bin, "
                 u"~/.bun/bin, ~/.volta/bin, ~/.nvm/versions/node y en el PATH de tu "
                 u"terminal."_s);
        QCOMPARE(ai.claudeConnecting(), std::nullopt);
        QCOMPARE(ai.claudeDownloadedMB(), std::nullopt);
        QCOMPARE(ai.claudeStatus(), std::nullopt);

        // The user puts the program in place by hand while Tavorn runs: the
        // next try finds it and downloads nothing.
        ai.setClaudeWatching(0);
        QDir().mkpath(home(u".local/bin"_s));
        const QString program = writeScript(home(u".local/bin/claude"_s), "exit 0");
        const int requests = m_install->requests();
        blockingWait(ai.connectClaude(), 30s);
        QCOMPARE(m_install->requests(), requests);
        QCOMPARE(ai.claudeConnectError(), std::nullopt);
        QVERIFY(ai.claudeStatus());
        QCOMPARE(ai.claudeStatus()->path, program);
        QFile::remove(program);
    }

    // With the program known: straight to the sign-in while a status view is
    // open, else only the status and a notification asking for the click.
    void connectClaudeAlreadyInstalled_data()
    {
        QTest::addColumn<int>("watching");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("watched") << 1 << true;
        QTest::newRow("nobody watching") << 0 << false;
    }

    void connectClaudeAlreadyInstalled()
    {
        QFETCH(int, watching);
        QFETCH(bool, signedIn);
        StateFixture f;
        RecordingNotificationCenter notifications;
        AIState &ai = f.state.ai();
        ai.setNotificationCenter(&notifications);
        ai.setClaudeSetup(setup());
        ai.setClaudeWatching(watching);
        QDir().mkpath(home(u"bin"_s));
        QFile::remove(home(u".signed-in"_s));
        const QString program = writeScript(home(u"bin/claude"_s), R"SH(case "$1 $2" in
  "auth status") [ -e "$HOME/.signed-in" ] && exit 0; echo '{"authMethod": "none"}'; exit 1 ;;
  "auth login") touch "$HOME/.signed-in" ;;
esac)SH");
        ClaudeCode::Status known;
        known.path = program;
        ai.setClaudeStatus(known);
        ClaudeCode::Setup located = setup();
        located.installLocations = {program};
        ai.setClaudeSetup(located);
        QList<std::optional<QString>> stages;
        connect(&ai, &AIState::claudeConnectingChanged, this, [&] { stages.append(ai.claudeConnecting()); });
        const int requests = m_install->requests();

        blockingWait(ai.connectClaude(), 30s);
        QCOMPARE(m_install->requests(), requests);
        QCOMPARE(ai.claudeStatus()->loggedIn, signedIn);
        if (signedIn) {
            QCOMPARE(stages, (QList<std::optional<QString>>{u"Entra en el navegador…"_s, std::nullopt}));
            QVERIFY(notifications.posted().isEmpty());
        } else {
            QVERIFY(stages.isEmpty());
            QCOMPARE(notifications.posted().size(), 1);
            QCOMPARE(notifications.posted().first().title, u"Claude Code instalado"_s);
            QCOMPARE(notifications.posted().first().body,
                     u"Pulsa «Entrar con Claude» en Tavorn para terminar de conectarlo."_s);
        }
    }
};

TAVORN_TEST_MAIN(AIConnectionsTest)
#include "tst_aiconnections.moc"
