// The Vercel client against the Vercel stand-in of tavorn-services.
#include "BlockingWait.h"
#include "FailureText.h"
#include "TavornTest.h"

#include "ServiceStubs.h"
#include "VercelStub.h"
#include "platform/Json.h"
#include "services/clients/VercelClient.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace tavorn;
using tavorn::servicestubs::ServiceStubs;
using tavorn::servicestubs::VercelStub;
using tavorn::test::blockingWait;
using tavorn::test::failureText;

namespace {

// Extras are copied over the base object, so an extra with the key uid or created would replace
// the argument.
QJsonObject deployment(const QString &uid, double created, const QJsonObject &extra = {})
{
    QJsonObject object{{u"uid"_s, uid}, {u"created"_s, created}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Names follow from the ids ("prj_a" gives "n-prj_a"), which lets a test write its expected list
// without repeating a fixture.
QJsonArray projects(std::initializer_list<const char *> ids)
{
    QJsonArray list;
    for (const char *id : ids)
        list.append(QJsonObject{{u"id"_s, QString::fromLatin1(id)}, {u"name"_s, u"n-"_s + QString::fromLatin1(id)}});
    return list;
}

} // namespace

// Tests fill the stub server through load(), call a client built by client() and check the decoded
// values, the failure text or the queries that requests() finds in the log. The server and its log
// in m_stubs are shared, so first() and last() on the log mean something only counted from the
// latest load() or clearRequestLog().
class VercelClientTest : public QObject
{
    Q_OBJECT

    ServiceStubs m_stubs;

    // Each call builds a new client, so a test can change the token without touching the fixture.
    VercelClient client(const QString &token = u"vc_good"_s) const
    {
        return VercelClient(token, m_stubs.baseUrl(VercelStub::serviceName), true);
    }
    // The token overrides one in the fixture, and the log is emptied so that a test sees only its
    // own requests.
    void load(QJsonObject fixture)
    {
        fixture.insert(u"token"_s, u"vc_good"_s);
        m_stubs.stub<VercelStub>().setFixture(fixture);
        m_stubs.clearRequestLog();
    }
    // The path is given without its query, so reads of one endpoint with different parameters come
    // back together, each with its query kept apart.
    QList<servicestubs::StubRequest> requests(const QString &path) const
    {
        return m_stubs.requestLog().matching(VercelStub::serviceName, u"GET"_s, path);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_stubs.start()); }

    void userSendsOnlyTheBearerToken()
    {
        load(QJsonObject{{u"username"_s, u"ana"_s}});
        QCOMPARE(blockingWait(client().user()), u"ana"_s);
        const auto sent = requests(u"/v2/user"_s);
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().query.isEmpty());
        QCOMPARE(sent.first().header("authorization"), "Bearer ***");
    }

    // Unlike the Supabase table, 403 counts as unauthorized here and shares its sentence with 401.
    void statusTable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        const QString unauthorized
            = u"[unauthorized] Vercel ya no acepta el permiso de este ordenador. Vuelve a conectar tu cuenta."_s;
        QTest::newRow("401") << 401 << unauthorized;
        QTest::newRow("403") << 403 << unauthorized;
        QTest::newRow("404") << 404 << u"Vercel no encuentra ese proyecto. Elígelo de nuevo."_s;
        QTest::newRow("429") << 429 << u"Vercel ha pedido esperar un poco. Tavorn volverá a mirar más tarde."_s;
        QTest::newRow("500") << 500 << u"Vercel ha respondido con un error (500)."_s;
    }
    void statusTable()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        load(QJsonObject{{u"answers"_s, QJsonObject{{u"/v2/user"_s, QJsonObject{{u"status"_s, status}}}}}});
        QCOMPARE(failureText<VercelError>(client().user()), text);
    }

    void aWrongTokenIsRefusedByTheStandIn()
    {
        load(QJsonObject{{u"username"_s, u"ana"_s}, {u"projects"_s, projects({"prj_a"})}});
        QCOMPARE(failureText<VercelError>(client(u"vc_other"_s).projects()),
                 u"[unauthorized] Vercel ya no acepta el permiso de este ordenador. Vuelve a conectar tu cuenta."_s);
        // The refused project list ends the call before the teams are asked for.
        QVERIFY(requests(u"/v2/teams"_s).isEmpty());
    }

    void projectsOfTheAccountAndItsTeams()
    {
        // The second of three teams fails: the others still count, and a
        // project listed twice stays as its first listing.
        load(QJsonObject{
            {u"projects"_s, projects({"prj_a", "prj_b"})},
            {u"teams"_s,
             QJsonArray{
                 QJsonObject{{u"id"_s, u"t1"_s}, {u"name"_s, u"Uno"_s}, {u"projects"_s, projects({"prj_c", "prj_a"})}},
                 QJsonObject{{u"id"_s, u"t2"_s}, {u"name"_s, u"Dos"_s}, {u"status"_s, 500}},
                 QJsonObject{{u"id"_s, u"t3"_s}, {u"name"_s, u"Tres"_s}, {u"projects"_s, projects({"prj_d"})}}}}});
        const QList<VercelProject> found = blockingWait(client().projects());
        // Personal projects come first, then those of each team in team order. prj_a appears again
        // under t1 but keeps its personal entry without a team, and t2 adds nothing because its
        // read fails with 500.
        QCOMPARE(found,
                 (QList<VercelProject>{{u"prj_a"_s, u"n-prj_a"_s, std::nullopt, std::nullopt},
                                       {u"prj_b"_s, u"n-prj_b"_s, std::nullopt, std::nullopt},
                                       {u"prj_c"_s, u"n-prj_c"_s, u"t1"_s, u"Uno"_s},
                                       {u"prj_d"_s, u"n-prj_d"_s, u"t3"_s, u"Tres"_s}}));
        const auto teamReads = requests(u"/v9/projects"_s);
        // One personal read and one for each of the three teams, the failing one included. Only
        // the team reads carry a teamId.
        QCOMPARE(teamReads.size(), 4);
        QCOMPARE(teamReads.at(0).query, u"limit=100"_s);
        QCOMPARE(teamReads.at(1).query, u"limit=100&teamId=t1"_s);

        // Without a team list only the personal projects come back.
        load(QJsonObject{{u"projects"_s, projects({"prj_a"})},
                         {u"answers"_s, QJsonObject{{u"/v2/teams"_s, QJsonObject{{u"status"_s, 403}}}}}});
        // The 403 on the team list is swallowed here, although the same status makes user() fail.
        QCOMPARE(blockingWait(client().projects()).size(), 1);
    }

    void deploymentsNewestFirstWithTheirReadings()
    {
        load(QJsonObject{
            {u"deployments"_s,
             QJsonObject{
                 {u"prj_a"_s,
                  QJsonArray{
                      deployment(u"one"_s, 1),
                      deployment(u"threeA"_s, 3, {{u"state"_s, u"ready"_s}, {u"readyState"_s, u"ERROR"_s}}),
                      deployment(u"two"_s, 2, {{u"readyState"_s, u"QUEUED"_s}}),
                      deployment(u"threeB"_s, 3,
                                 {{u"meta"_s,
                                   QJsonObject{{u"githubCommitMessage"_s, u"\n\n  Arregla el login\nmás"_s}}}})}}}}});
        const QList<VercelDeployment> list = blockingWait(client().deployments(u"prj_a"_s, std::nullopt));
        QStringList uids;
        for (const VercelDeployment &d : list)
            uids.append(d.uid);
        // The created values arrive as 1, 3, 2, 3. The two deployments with 3 tie and keep the
        // order of the answer, so threeA stays ahead of threeB.
        QCOMPARE(uids, (QStringList{u"threeA"_s, u"threeB"_s, u"two"_s, u"one"_s}));
        // state wins over readyState, here "ready" over "ERROR", and is put in upper case before
        // it is compared.
        QCOMPARE(list.at(0).status(), u"READY"_s);
        QVERIFY(list.at(0).isReady() && !list.at(0).failed());
        // threeB has neither field, so its status is empty and it counts as neither ready nor
        // building.
        QVERIFY(list.at(1).status().isEmpty() && !list.at(1).isReady() && !list.at(1).building());
        // The title is the first line of the commit message that has text: the two empty lines are
        // skipped, the leading spaces stay, and the later line is left out. Without a message a
        // general word is used.
        QCOMPARE(list.at(1).title(), u"  Arregla el login"_s);
        QCOMPARE(list.at(0).title(), u"Despliegue"_s);
        // QUEUED comes from readyState, as this deployment has no state, and counts as building.
        QVERIFY(list.at(2).building());
        QCOMPARE(requests(u"/v6/deployments"_s).first().query, u"limit=10&projectId=prj_a&target=production"_s);

        // Only the query matters here. The log was not cleared, so last() picks this request while
        // first() is still the one without a team.
        blockingWait(client().deployments(u"prj_a"_s, u"t1"_s));
        QCOMPARE(requests(u"/v6/deployments"_s).last().query,
                 u"limit=10&projectId=prj_a&target=production&teamId=t1"_s);
        // created is in milliseconds since 1970: 24 × 60 × 60 × 1000 is 86,400,000, exactly one
        // day later.
        QCOMPARE(VercelDeployment::fromJson(deployment(u"d"_s, 86'400'000)).date(),
                 QDateTime(QDate(1970, 1, 2), QTime(0, 0), Qt::UTC));
    }

    void deploymentFailures()
    {
        // The entry has no created value, and one such entry makes the whole list fail to decode.
        load(QJsonObject{{u"deployments"_s, QJsonObject{{u"prj_a"_s, QJsonArray{QJsonObject{{u"uid"_s, u"x"_s}}}}}}});
        QVERIFY_THROWS_EXCEPTION(Json::DecodeError, blockingWait(client().deployments(u"prj_a"_s, std::nullopt)));
        // This id is well formed, so the request is sent and the not-found answer comes from the
        // server.
        QCOMPARE(failureText<VercelError>(client().deployments(u"prj_missing"_s, std::nullopt)),
                 u"Vercel no encuentra ese proyecto. Elígelo de nuevo."_s);
        // A stored id that is no Vercel id is never sent.
        m_stubs.clearRequestLog();
        // Put into the query as it stands, this id would add a teamId parameter of its own.
        QCOMPARE(failureText<VercelError>(client().deployments(u"prj&teamId=x"_s, std::nullopt)),
                 u"Vercel no encuentra ese proyecto. Elígelo de nuevo."_s);
        QVERIFY(m_stubs.requestLog().entries().isEmpty());
    }
};

TAVORN_TEST_MAIN(VercelClientTest)
#include "tst_vercelclient.moc"
