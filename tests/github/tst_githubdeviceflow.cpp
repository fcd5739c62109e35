// Device-flow sign-in against the GitHub stand-in, on a manual clock.
#include "BlockingWait.h"
#include "GitHubServices.h"
#include "TavornTest.h"

#include "github/GitHubClient.h"
#include "github/GitHubError.h"
#include "platform/Clock.h"
#include "platform/SharedTask.h"

#include <QJsonArray>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

QJsonObject answer(const QJsonObject &body, int status = 200)
{
    return {{u"status"_s, status}, {u"body"_s, body}};
}

// The default status is 200 although the body carries an error, so the client has to read the word
// in the body and cannot go by the status alone.
QJsonObject error(const QString &word, int status = 200)
{
    return answer({{u"error"_s, word}}, status);
}

// The parameters run interval, then expiry, but the struct is filled with the expiry first. Both
// are qint64, so swapping them would compile without a warning and quietly change the timing under
// test.
GitHubDeviceCode code(qint64 interval, qint64 expiresIn)
{
    return {u"dev-1"_s, u"ABCD-1234"_s, u"https://github.com/login/device"_s, expiresIn, interval};
}

// Sorted, so that a comparison does not depend on the order in which the client writes its fields.
// Duplicates are kept: a field sent twice makes the list differ.
QStringList formNames(const QByteArray &body)
{
    QStringList names;
    for (const auto &[name, value] : QUrlQuery(QString::fromUtf8(body)).queryItems())
        names.append(name);
    names.sort();
    return names;
}

} // namespace

class GitHubDeviceFlowTest : public QObject
{
    Q_OBJECT

    test::GitHubServices m_services;

    struct Run
    {
        QList<qint64> requestTimes; // seconds after the start
        QString token;
        QString failure;
    };

    // Waits for the token second by second, noting when each request went out.
    Run waitForToken(const QJsonArray &answers, GitHubDeviceCode deviceCode)
    {
        m_services.load(QJsonObject{{u"tokenAnswers"_s, answers}});
        m_services.stubs.clearRequestLog();
        ManualClock clock;
        auto state = std::make_shared<detail::SharedTaskState<QString>>();
        // The task's outcome lands in the shared state, so the loop below can look at it between
        // clock steps instead of blocking on the task.
        detail::driveInto(state, GitHubClient::waitForToken(m_services.endpoints(), u"client-1"_s, deviceCode, clock));
        Run run;
        // The bound of 119 simulated seconds ends a flow that never finishes; the longest wait in
        // these tests takes 35.
        for (qint64 second = 1; !state->completion.isDone() && second < 120; ++second) {
            clock.advance(std::chrono::seconds(1));
            // After each step, real time is given for a request in flight to be answered. An
            // active timer means that the flow is sleeping again, so the clock may move on.
            // Stepping without this wait would let seconds pass during a request and shift the
            // recorded times.
            if (!QTest::qWaitFor([&] { return state->completion.isDone() || clock.activeTimerCount() > 0; }, 5000))
                break;
            const auto sent = m_services.requests(u"POST"_s, u"/login/oauth/access_token"_s);
            // Runs after the wait, so the request that ends the flow is noted too. At most one
            // entry is added per second.
            if (sent.size() > run.requestTimes.size())
                run.requestTimes.append(second);
        }
        if (state->error) {
            try {
                std::rethrow_exception(state->error);
            } catch (const std::exception &failure) {
                run.failure = messageOf(failure);
            }
        }
        run.token = state->value.value_or(QString());
        return run;
    }

private Q_SLOTS:
    void pausesGrowOnSlowDown()
    {
        // The interval of 3 is raised to 5, giving a request at 5. The pending answer keeps that
        // pause (10), and each slow_down adds 5 seconds: 10 + 10 = 20, then 20 + 15 = 35. The last
        // answer holds both a token and an error word, and the token wins.
        const Run run = waitForToken({error(u"authorization_pending"_s), error(u"slow_down"_s), error(u"slow_down"_s),
                                      answer({{u"access_token"_s, u"gho_new"_s}, {u"error"_s, u"x"_s}})},
                                     code(3, 900));
        QCOMPARE(run.failure, QString());
        QCOMPARE(run.token, u"gho_new"_s);
        QCOMPARE(run.requestTimes, (QList<qint64>{5, 10, 20, 35}));

        const auto sent = m_services.requests(u"POST"_s, u"/login/oauth/access_token"_s);
        QCOMPARE(formNames(sent.first().body), (QStringList{u"client_id"_s, u"device_code"_s, u"grant_type"_s}));
        QCOMPARE(sent.first().header("accept"), "application/json");
        QVERIFY(sent.first().header("authorization").isNull());
    }

    // The qint64 casts are needed: QTest matches the streamed type against the column's type, and
    // a plain 5 is an int.
    void endings_data()
    {
        QTest::addColumn<QJsonArray>("answers");
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("requests");
        QTest::newRow("expired before asking")
            << QJsonArray() << qint64(5) << qint64(0) << u"El código ha caducado. Vuelve a intentarlo."_s << 0;
        // With a pause of 5, the requests at 5 and 10 fall before the expiry at 12. A third is
        // still expected, so the expiry does not stop the flow at 10 but only after one more
        // request.
        QTest::newRow("expired while pending")
            << QJsonArray{error(u"authorization_pending"_s), error(u"authorization_pending"_s),
                          error(u"authorization_pending"_s)}
            << qint64(5) << qint64(12) << u"El código ha caducado. Vuelve a intentarlo."_s << 3;
        // Sent with status 400, yet the word in the body still picks the message.
        QTest::newRow("denied") << QJsonArray{error(u"access_denied"_s, 400)} << qint64(8) << qint64(900)
                                << u"Has cancelado el permiso en GitHub."_s << 1;
        // A word without a message of its own is quoted in the text, and the flow ends after that
        // one request.
        QTest::newRow("other word") << QJsonArray{error(u"expired_token"_s)} << qint64(5) << qint64(900)
                                    << u"GitHub no ha dado permiso (expired_token)."_s << 1;
        QTest::newRow("no word") << QJsonArray{answer({})} << qint64(5) << qint64(900)
                                 << u"GitHub no ha dado permiso (sin respuesta)."_s << 1;
    }
    void endings()
    {
        QFETCH(QJsonArray, answers);
        QFETCH(qint64, interval);
        QFETCH(qint64, expiresIn);
        QFETCH(QString, failure);
        QFETCH(int, requests);
        const Run run = waitForToken(answers, code(interval, expiresIn));
        QCOMPARE(run.failure, failure);
        QCOMPARE(run.requestTimes.size(), requests);
    }

    void startAsksForACodeWithTheScope()
    {
        m_services.load(QJsonObject{{u"device"_s,
                                     QJsonObject{{u"device_code"_s, u"d"_s},
                                                 {u"user_code"_s, u"WXYZ-0000"_s},
                                                 {u"verification_uri"_s, u"https://github.com/login/device"_s},
                                                 {u"expires_in"_s, 900},
                                                 {u"interval"_s, 5}}}});
        const GitHubDeviceCode started
            = test::blockingWait(GitHubClient::startDeviceFlow(m_services.endpoints(), u"client-1"_s));
        QCOMPARE(started.userCode, u"WXYZ-0000"_s);
        const auto sent = m_services.requests(u"POST"_s, u"/login/device/code"_s);
        QCOMPARE(formNames(sent.last().body), (QStringList{u"client_id"_s, u"scope"_s}));
        // QUrlQuery does not read "+" as a space, so a scope sent as "repo+read:user" would fail
        // here.
        QCOMPARE(QUrlQuery(QString::fromUtf8(sent.last().body)).queryItemValue(u"scope"_s, QUrl::FullyDecoded),
                 u"repo read:user"_s);

        // GitHub's error object is no device code.
        m_services.load(QJsonObject{{u"device"_s, QJsonObject{{u"error"_s, u"unauthorized_client"_s}}}});
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 test::blockingWait(GitHubClient::startDeviceFlow(m_services.endpoints(), u"c"_s)));
    }

    // The other host begins with "github.com", which a plain prefix test would let through. The
    // user info row does point to github.com, but is refused for the name before the "@".
    void verificationAddressMustBeGitHubOverHttps_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("github") << u"https://github.com/login/device"_s << true;
        QTest::newRow("plain http") << u"http://github.com/login/device"_s << false;
        QTest::newRow("other host") << u"https://github.com.example.net/login"_s << false;
        QTest::newRow("user info") << u"https://evil@github.com/login"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    }
    void verificationAddressMustBeGitHubOverHttps()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        QCOMPARE(GitHubClient::isVerificationAddress(address, GitHubEndpoints()), opens);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the moc output has to be included below it.
TAVORN_TEST_MAIN(GitHubDeviceFlowTest)
#include "tst_githubdeviceflow.moc"
