/*
 * Runs the life of access tokens against the fixture's backend: creating, listing and revoking
 * them through mcp(), and the token the app's own jobs get from pmToken(). Each test builds its
 * own BackendFixture, so rows, settings and keychain do not carry over from one test to the next.
 * Calls are coroutines that blockingWait runs to their end, while failureOf gives a failed call
 * back as a sentence and a number. The job token is checked from two sides, the rows on the
 * backend and the item under AIState::pmTokenAccount, because a second AppState may share that
 * keychain.
 */
#include "TavornTest.h"

#include "BackendFixture.h"
#include "agents/MCPAccess.h"
#include "ai/AIState.h"
#include "platform/Clock.h"
#include "platform/Uuid.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

class AccessTokensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The address is the backend's base URL plus a fixed path. An AppState built with a null
    // client has no base URL, so it gives no address, and its list call fails with a sentence to
    // show instead of sending a request.
    void mcpURL()
    {
        BackendFixture f;
        QCOMPARE(f.state->mcp().mcpURL(), f.backend.baseUrl().toString() + u"/functions/v1/mcp"_s);
        MemoryKeychain keychain;
        AppState unconfigured(nullptr, Clock::system(), f.defaults, keychain);
        QVERIFY(!unconfigured.mcp().mcpURL());
        QCOMPARE(failureOf(unconfigured.mcp().accessTokens()).first, u"Falta configurar Supabase en la app."_s);
    }

    // The three names go through the same tidying: blanks alone become "Agente", and a trailing
    // newline goes. Trimming comes before the cut at 60. Two blanks and 70 letters give 60
    // letters, where cutting first would keep the blanks and leave 58.
    void createListAndRevoke()
    {
        BackendFixture f;
        const NewAccessToken blank = blockingWait(f.state->mcp().createAccessToken(u"   "_s, false));
        QVERIFY(!blank.token.isEmpty());
        blockingWait(Clock::system().sleep(std::chrono::milliseconds(5))); // distinct creation times
        const QString seventy = u"  "_s + QString(70, u'c');
        blockingWait(f.state->mcp().createAccessToken(seventy, true));
        blockingWait(Clock::system().sleep(std::chrono::milliseconds(5)));
        blockingWait(f.state->mcp().createAccessToken(u"Cursor\n"_s, false));

        // The list runs from newest to oldest, so the indexes are the reverse of the order of
        // creation. The short waits above keep two tokens from sharing a time, which would leave
        // their order open.
        const QList<AccessToken> tokens = blockingWait(f.state->mcp().accessTokens());
        QCOMPARE(tokens.size(), 3);
        QCOMPARE(tokens[0].name, u"Cursor"_s);
        QCOMPARE(tokens[1].name, QString(60, u'c'));
        QVERIFY(tokens[1].canWrite);
        QCOMPARE(tokens[2].name, u"Agente"_s);
        QCOMPARE(tokens[2].id, blank.id);
        QVERIFY(!tokens[2].lastUsedAt);

        blockingWait(f.state->mcp().revokeAccessToken(blank.id));
        QCOMPARE(blockingWait(f.state->mcp().accessTokens()).size(), 2);
    }

    void offlineSentences_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("list") << "GET /rest/v1/access_tokens" << 0
                              << "Ver las conexiones necesita conexión a internet.";
        QTest::newRow("create") << "POST /rest/v1/rpc/create_access_token" << 1
                                << "Conectar una IA necesita conexión a internet.";
        QTest::newRow("revoke") << "DELETE /rest/v1/access_tokens" << 2
                                << "Desconectar una IA necesita conexión a internet.";
    }
    void offlineSentences()
    {
        QFETCH(QString, pattern);
        QFETCH(int, operation);
        QFETCH(QString, message);
        BackendFixture f;
        f.backend.faults().dropAlways(pattern);
        // The random id in the revoke case belongs to no token. That does not matter here, as the
        // request is dropped before a row could be looked for.
        const auto failure = operation == 0 ? failureOf(f.state->mcp().accessTokens())
            : operation == 1                ? failureOf(f.state->mcp().createAccessToken(u"x"_s, false))
                                            : failureOf(f.state->mcp().revokeAccessToken(QUuid::createUuid()));
        QCOMPARE(failure, std::make_pair(message, 0));
    }

    // The local Claude Code's token is kept with its user: another user on
    // this machine gets a token of their own.
    void theAgentTokenBelongsToItsUser()
    {
        BackendFixture f;
        const QString first = blockingWait(f.state->ai().pmToken());
        QCOMPARE(blockingWait(f.state->ai().pmToken()), first);
        const QList<AccessToken> tokens = blockingWait(f.state->mcp().accessTokens());
        QCOMPARE(tokens.size(), 1);
        QCOMPARE(tokens.first().name, u"Tavorn · Tavorn"_s);
        QVERIFY(tokens.first().canWrite);

        // A second user signs in on this machine with the same keychain.
        auto other = f.signedInClient(u"berta@example.com"_s, f.keychain);
        AppState second(std::move(other), Clock::system(), f.defaults, f.keychain);
        // The keychain still holds the first user's item at this point. Getting another token
        // shows that the owner is compared before a kept token is used, and the list of one shows
        // that each user sees their own rows.
        const QString theirs = blockingWait(second.ai().pmToken());
        QVERIFY(theirs != first);
        QCOMPARE(blockingWait(second.mcp().accessTokens()).size(), 1);

        // A bare token of unknown owner, as an older build kept it, is
        // replaced by the next user to run a job.
        f.keychain.save(first.toUtf8(), AIState::pmTokenAccount);
        auto carla = f.signedInClient(u"carla@example.com"_s, f.keychain);
        AppState third(std::move(carla), Clock::system(), f.defaults, f.keychain);
        QVERIFY(blockingWait(third.ai().pmToken()) != first);
        QVERIFY(f.keychain.load(AIState::pmTokenAccount) != first.toUtf8());
    }

    // A desktop whose keychain refuses every save: the jobs of one run share
    // one token, a refused token is revoked as it is replaced, and sign-out
    // still revokes the last.
    void theAgentTokenWithoutAKeychain()
    {
        BackendFixture f;
        f.keychain.setRefusing(true);
        // Asks the backend again at each call and gives ids, because a count of one cannot tell a
        // replaced token from the same one kept.
        const auto agentTokens = [&f] {
            QList<QUuid> ids;
            for (const AccessToken &token : blockingWait(f.state->mcp().accessTokens())) {
                if (token.name == u"Tavorn · Tavorn"_s)
                    ids.append(token.id);
            }
            return ids;
        };
        const QString first = blockingWait(f.state->ai().pmToken());
        QCOMPARE(blockingWait(f.state->ai().pmToken()), first);
        QCOMPARE(blockingWait(f.state->ai().pmToken()), first);
        QCOMPARE(agentTokens().size(), 1);

        const QUuid firstID = agentTokens().first();
        // The count stays at one while the id changes, so the replacement both makes a new row and
        // takes the old one away.
        const QString second = blockingWait(f.state->ai().replacePMToken());
        QVERIFY(second != first);
        const QList<QUuid> left = agentTokens();
        QCOMPARE(left.size(), 1);
        QVERIFY(left.first() != firstID);

        blockingWait(f.state->signOut(true));
        QCOMPARE(f.backend.allRows(u"access_tokens"_s).size(), 0);
    }

    // Signing out ends the write access of the app's own jobs: the row on
    // the backend and the keychain item go. Unreachable, the item stays for
    // the next sign-out, and the session still ends.
    void signOutRevokesTheAgentToken_data()
    {
        QTest::addColumn<bool>("keptBeforeIDs");
        QTest::addColumn<bool>("offline");
        QTest::newRow("kept with its id") << false << false;
        QTest::newRow("kept before ids were") << true << false;
        QTest::newRow("the backend unreachable") << false << true;
    }
    void signOutRevokesTheAgentToken()
    {
        QFETCH(bool, keptBeforeIDs);
        QFETCH(bool, offline);
        BackendFixture f;
        const QString token = blockingWait(f.state->ai().pmToken());
        QVERIFY(!blockingWait(f.state->mcp().createAccessToken(u"Cursor"_s, false)).token.isEmpty());
        // Overwrites the item with the older shape, which has the user and the token but no id.
        // Sign-out then has to find the row by other means. The token must be a real one, hence
        // the pmToken() call before this.
        if (keptBeforeIDs) {
            const QJsonObject older{{u"userID"_s, Uuid::upper(f.userID)}, {u"token"_s, token}};
            f.keychain.save(QJsonDocument(older).toJson(QJsonDocument::Compact), AIState::pmTokenAccount);
        }
        if (offline)
            f.backend.faults().dropAlways(u"DELETE /rest/v1/access_tokens"_s);

        blockingWait(f.state->signOut(true));
        QCOMPARE(f.state->phase(), AppState::Phase::signedOut);
        QStringList left;
        for (const QJsonValue &row : f.backend.allRows(u"access_tokens"_s))
            left.append(row[u"name"_s].toString());
        // Rows come in order of creation, the job's token first. "Cursor" is the person's own
        // connection and outlives the sign-out in each case; the job's row stays when its DELETE
        // is dropped.
        const QStringList expected
            = offline ? QStringList{u"Tavorn · Tavorn"_s, u"Cursor"_s} : QStringList{u"Cursor"_s};
        QCOMPARE(left, expected);
        QCOMPARE(f.keychain.contains(AIState::pmTokenAccount), offline);
    }
};

TAVORN_TEST_MAIN(AccessTokensTest)
#include "tst_accesstokens.moc"
