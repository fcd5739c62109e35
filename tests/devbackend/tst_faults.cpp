/*
 * Plants faults and holds in a running development backend, then checks what a client sees and
 * what the request log records. Faults and holds are chosen by a path pattern, with an optional
 * method in front and optional query items behind. Blocking calls through m_call give a finished
 * Answer, while start gives a pending reply that is finished later with BackendCall::wait. Because
 * a started request arrives some time afterwards, the tests wait on heldCount or on the log before
 * they rely on its arrival.
 */
#include "TavornTest.h"

#include "BackendCall.h"
#include "DevBackend.h"

#include <QSignalSpy>

using namespace tavorn::devbackend;
using namespace tavorn::devbackend::test;

// Qt Test runs init and cleanup around each test function, so rules, holds and log entries of one
// test do not reach the next. Several tests depend on that: they take the first log entry to be
// their own first request.
class FaultsTest : public QObject, private PerTestBackend
{
    Q_OBJECT

    int settingsStatus() { return m_call->get("/auth/v1/settings").status; }

private Q_SLOTS:
    // A failed check here keeps Qt Test from running the test function, which would otherwise use
    // a backend that did not start.
    void init() { QVERIFY(startBackend()); }

    void cleanup() { stopBackend(); }

    // The planted failure is used up by the first matching request, which gets the 503 and the
    // given JSON body; the next one gets the endpoint's usual 200. The log lists the oldest entry
    // first, so first() is the fault and last() the normal answer.
    void statusOnceThenNormal()
    {
        m_backend->faults().failNext("/auth/v1/settings", 503, QJsonObject{{"message", "mantenimiento"}});
        const Answer failed = m_call->get("/auth/v1/settings");
        QCOMPARE(failed.status, 503);
        QCOMPARE(failed.object().value("message").toString(), "mantenimiento");
        QCOMPARE(settingsStatus(), 200);
        QCOMPARE(m_backend->requestLog().entries().first().outcome, "fault");
        QCOMPARE(m_backend->requestLog().entries().last().outcome, "answered");
    }

    void rawBodyAlwaysUntilCleared()
    {
        // The single failure is planted before the lasting one and goes first: the first GET gets
        // 502 with the HTML body, and later GETs get 500 whatever the table, until clear() removes
        // the rule.
        m_backend->faults().failNext("GET /rest/v1/*", 502, "<html>Bad gateway</html>", "text/html");
        m_backend->faults().failAlways("GET /rest/v1/*", 500);
        const Answer html = m_call->get("/rest/v1/pages");
        QCOMPARE(html.status, 502);
        QCOMPARE(html.body, "<html>Bad gateway</html>");
        QCOMPARE(m_call->get("/rest/v1/products").status, 500);
        QCOMPARE(m_call->get("/rest/v1/pages").status, 500);
        // The 401 comes from the ordinary handler, since this write carries no user token; a
        // matching fault would have given 500.
        QCOMPARE(m_call->send("POST", "/rest/v1/pages", "{}").status, 401); // another method: untouched
        m_backend->faults().clear();
        QCOMPARE(m_call->get("/rest/v1/pages").status, 200);
    }

    void patternsMatchQueryItems()
    {
        // The pattern names a query item, so the password sign-in on the same path passes. Of the
        // three refresh calls two get the planted 500 and the third reaches the handler, which
        // answers 400 to a body without a refresh token.
        m_backend->faults().failTimes("/auth/v1/token?grant_type=refresh_token", 2, 500);
        const QJsonObject login{{"email", "ana@example.com"}, {"password", "contraseña-larga"}};
        QVERIFY(m_backend->createUser("ana@example.com", "contraseña-larga"));
        QCOMPARE(m_call->post("/auth/v1/token?grant_type=password", login).status, 200);
        QCOMPARE(m_call->post("/auth/v1/token?grant_type=refresh_token", QJsonObject{}).status, 500);
        QCOMPARE(m_call->post("/auth/v1/token?grant_type=refresh_token", QJsonObject{}).status, 500);
        QCOMPARE(m_call->post("/auth/v1/token?grant_type=refresh_token", QJsonObject{}).status, 400);
        // Faulted requests are logged too: 2 planted failures and 1 real refusal make 3, and the
        // password sign-in makes 4 for the path as a whole.
        QCOMPARE(m_backend->requestLog().count("POST", "/auth/v1/token", "grant_type=refresh_token"), 3);
        QCOMPARE(m_backend->requestLog().count("POST", "/auth/v1/token"), 4);
    }

    void tooManyRequests()
    {
        m_backend->faults().rateLimitNext("/auth/v1/otp", 30);
        const Answer limited = m_call->post("/auth/v1/otp", QJsonObject{{"email", "ana@example.com"}});
        QCOMPARE(limited.status, 429);
        QCOMPARE(limited.header("Retry-After"), "30");
        // The fault stands in for the handler, so no sign-in mail was written on the way to the
        // 429.
        QVERIFY(m_backend->outbox().isEmpty());
    }

    void hangOutlastsTheClientsTimeOut()
    {
        m_backend->faults().hangNext("/auth/v1/settings");
        // The last argument is the client's own time limit, which is what ends this call. Status 0
        // means that no HTTP answer came.
        const Answer hung = m_call->send("GET", "/auth/v1/settings", {}, {}, {}, 300);
        QCOMPARE(hung.status, 0);
        QCOMPARE(hung.error, QNetworkReply::OperationCanceledError);
        QCOMPARE(m_backend->requestLog().entries().last().outcome, "hung");
        QCOMPARE(settingsStatus(), 200);
    }

    void droppedConnection()
    {
        // Qt's client sends again once when a connection closes unanswered,
        // so a single drop is invisible to it; these keep dropping.
        m_backend->faults().dropAlways("/auth/v1/settings");
        const Answer dropped = m_call->get("/auth/v1/settings");
        QCOMPARE(dropped.status, 0);
        QCOMPARE(dropped.error, QNetworkReply::RemoteHostClosedError);
        // A time-out and a drop both leave status 0; the error and this flag tell them apart.
        QVERIFY(!dropped.timedOut);
        QCOMPARE(m_backend->requestLog().entries().first().outcome, "dropped");
        m_backend->faults().clear();
        QCOMPARE(settingsStatus(), 200);
    }

    // A store that fails while it looks the caller's token up answers 500,
    // page writes and released ones too, and the backend goes on serving.
    void aFailingTokenLookupIsAnswered()
    {
        const QString token = m_call->signUp("ana@example.com");
        const QByteArray write = QJsonDocument(syncPageParams(newID(), newID())).toJson();
        m_backend->hold("POST /rest/v1/rpc/sync_page");
        QNetworkReply *held = m_call->start("POST", "/rest/v1/rpc/sync_page", write, {}, token);
        // The write has to have arrived before the table goes, so that its token is looked up at
        // release, against the broken store.
        QTRY_COMPARE(m_backend->heldCount(), 1);
        m_backend->writeStraight("DROP TABLE auth_access_tokens");

        // Three ways into the token lookup follow: a plain read, the write held since before the
        // drop, and a new write. The new one is not held, because release() also ended the hold.
        const Answer read = m_call->get("/rest/v1/products?select=id", token);
        QCOMPARE(read.status, 500);
        QCOMPARE(read.object().value("code").toString(), "XX000");
        m_backend->release();
        QCOMPARE(BackendCall::wait(held).status, 500);
        QCOMPARE(m_call->send("POST", "/rest/v1/rpc/sync_page", write, {}, token).status, 500);
        // This path needs no token, so its 200 shows that the backend outlived the failed lookups.
        QCOMPARE(settingsStatus(), 200);
    }

    void heldAnswersWaitForRelease()
    {
        const QString token = m_call->signUp("ana@example.com");
        m_backend->hold("GET /rest/v1/workspaces");
        // The spy has to exist before the requests are started, or it would miss their signals.
        QSignalSpy held(m_backend.get(), &DevBackend::requestHeld);
        QNetworkReply *first = m_call->start("GET", "/rest/v1/workspaces?select=id", {}, {}, token);
        QNetworkReply *second = m_call->start("GET", "/rest/v1/workspaces?select=name", {}, {}, token);
        QTRY_COMPARE(m_backend->heldCount(), 2);
        QCOMPARE(held.count(), 2);
        QCOMPARE(settingsStatus(), 200); // other paths are not held
        QVERIFY(!first->isFinished() && !second->isFinished());

        // Handled at release: a change made meanwhile shows in the answer.
        m_backend->expireAccessTokens();
        // The tokens expire before this call. Had the requests been judged on arrival they would
        // answer 200; judged now, both get 401.
        m_backend->release();
        QCOMPARE(BackendCall::wait(first).status, 401);
        QCOMPARE(BackendCall::wait(second).status, 401);
        QCOMPARE(m_backend->heldCount(), 0);
    }

    void releasingAfterTheClientLeftIsHarmless()
    {
        m_backend->hold("/auth/v1/settings");
        QNetworkReply *reply = m_call->start("GET", "/auth/v1/settings");
        QTRY_COMPARE(m_backend->heldCount(), 1);
        reply->abort();
        // Aborting is local to the client, and the backend learns of it a little later. Without
        // this wait the release could still find the connection open.
        QTRY_COMPARE(m_backend->heldConnectedCount(), 0); // the backend saw it leave
        m_backend->release("/auth/v1/settings");
        QCOMPARE(settingsStatus(), 200);
    }

    void logHasNoSecrets()
    {
        const QString token = m_call->signUp("ana@example.com");
        // The order of the calls fixes the indexes below: 0 is the sign-up, 1 this read and 2 the
        // verify link.
        m_call->get("/rest/v1/pages?select=id&kind=eq.spec", token);
        m_call->send("GET", "/auth/v1/verify?token=secreto123&type=magiclink&redirect_to=tavorn%3A%2F%2Fauth-callback");
        const QList<LoggedRequest> &entries = m_backend->requestLog().entries();
        QCOMPARE(entries.size(), 3);
        // The log keeps what sort of credential came, not the credential: the sign-up carried the
        // public key, the read a user's token.
        QCOMPARE(entries.at(0).bearer, "anon");
        QCOMPARE(entries.at(0).status, 200);
        QCOMPARE(entries.at(1).method, "GET");
        QCOMPARE(entries.at(1).path, "/rest/v1/pages");
        QCOMPARE(entries.at(1).query, "select=id&kind=eq.spec");
        QCOMPARE(entries.at(1).bearer, "user");
        QVERIFY(!entries.at(1).userID.isEmpty());
        // The token's value is masked and the other items stay readable, with the percent-encoding
        // undone: %3A%2F%2F shows as ://.
        QCOMPARE(entries.at(2).query, "token=***&type=magiclink&redirect_to=tavorn://auth-callback");
    }

    void clearingTheLogWhileARequestIsHeld()
    {
        m_backend->hold("/auth/v1/settings");
        QNetworkReply *held = m_call->start("GET", "/auth/v1/settings");
        QTRY_COMPARE(m_backend->heldCount(), 1);
        m_backend->clearRequestLog();
        QCOMPARE(m_call->get("/auth/v1/user").status, 401);
        m_backend->release();
        QCOMPARE(BackendCall::wait(held).status, 200);
        // The held request's answer does not land on the newer entry.
        QCOMPARE(m_backend->requestLog().entries().size(), 1);
        // A held answer written by position would have turned this 401 into 200.
        QCOMPARE(m_backend->requestLog().entries().first().status, 401);
    }

    void stopClosesHeldAndHungConnections()
    {
        m_backend->faults().hangNext("/auth/v1/settings");
        m_backend->hold("/auth/v1/user");
        QNetworkReply *hung = m_call->start("GET", "/auth/v1/settings");
        QNetworkReply *held = m_call->start("GET", "/auth/v1/user");
        QTRY_COMPARE(m_backend->heldCount(), 1);
        // A hung request does not count as held, so only the log shows that both have arrived.
        QTRY_COMPARE(m_backend->requestLog().entries().size(), 2);
        // Destroying the backend has to end both connections; otherwise each wait below would run
        // to its limit.
        m_backend.reset();
        QCOMPARE(BackendCall::wait(hung, 3000).status, 0);
        QCOMPARE(BackendCall::wait(held, 3000).status, 0);
    }
};

// The moc file is included after the class because a Q_OBJECT class declared in a source file has
// no header from which its meta-object code could be built in.
TAVORN_TEST_MAIN(FaultsTest)
#include "tst_faults.moc"
