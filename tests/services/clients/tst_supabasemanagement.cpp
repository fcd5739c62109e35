// The Supabase Management client against its stand-in in tavorn-services.
#include "BlockingWait.h"
#include "FailureText.h"
#include "TavornTest.h"

#include "ServiceStubs.h"
#include "SupabaseManagementStub.h"
#include "services/clients/SupabaseManagementClient.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace tavorn;
using tavorn::servicestubs::ServiceStubs;
using tavorn::servicestubs::SupabaseManagementStub;
using tavorn::test::blockingWait;
using tavorn::test::failureText;

namespace {

// The title is derived from the name ("A" gives "T A"), so a test picks only the name it will look
// for and the level that decides sorting and filtering.
QJsonObject lint(const QString &name, const QString &level)
{
    return {{u"name"_s, name}, {u"title"_s, u"T "_s + name}, {u"level"_s, level}};
}

} // namespace

// The request tests put a fixture into the stub server with load(), run a client against its base
// URL and compare the decoded result, the failure text or the request log. The last two tests
// check value types without a request. m_stubs is shared by the whole class, and its log keeps
// growing until load() or clearRequestLog() empties it, so a test that counts requests must do one
// of these first.
class SupabaseManagementTest : public QObject
{
    Q_OBJECT

    ServiceStubs m_stubs;

    // The default token is the one load() registers; passing another one is how a test gets
    // refused.
    SupabaseManagementClient client(const QString &token = u"sbp_good"_s) const
    {
        return SupabaseManagementClient(token, m_stubs.baseUrl(SupabaseManagementStub::serviceName), true);
    }
    // The token is inserted last and so replaces one in the caller's fixture. Clearing the log
    // afterwards makes later counts start at zero.
    void load(QJsonObject fixture)
    {
        fixture.insert(u"token"_s, u"sbp_good"_s);
        m_stubs.stub<SupabaseManagementStub>().setFixture(fixture);
        m_stubs.clearRequestLog();
    }
    // ref and name go in after the extras and win over them, so the paths with abcdefghij in the
    // tests match this project.
    static QJsonObject project(QJsonObject extra = {})
    {
        extra.insert(u"ref"_s, u"abcdefghij"_s);
        extra.insert(u"name"_s, u"app"_s);
        return extra;
    }

private Q_SLOTS:
    // Qt Test runs this first, and a failure here keeps the test functions from running without a
    // server.
    void initTestCase() { QVERIFY(m_stubs.start()); }

    // 403 and 404 share one sentence, and only the 401 text starts with the [unauthorized] mark.
    // The 502 row shows the status number being written into a general sentence.
    void statusTable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        const QString noAccess = u"Supabase no encuentra ese proyecto o tu cuenta no tiene acceso."_s;
        QTest::newRow("401") << 401
                             << u"[unauthorized] Supabase ya no acepta el permiso de este ordenador. Vuelve a "
                                u"conectar tu cuenta."_s;
        QTest::newRow("403") << 403 << noAccess;
        QTest::newRow("404") << 404 << noAccess;
        QTest::newRow("429") << 429 << u"Supabase ha pedido esperar un poco. Tavorn volverá a mirar más tarde."_s;
        QTest::newRow("502") << 502 << u"Supabase ha respondido con un error (502)."_s;
    }
    void statusTable()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        // The right token is loaded, so the failure comes from the status forced for this path and
        // not from the token check.
        load(QJsonObject{{u"answers"_s, QJsonObject{{u"/v1/projects"_s, QJsonObject{{u"status"_s, status}}}}}});
        QCOMPARE(failureText<SupabaseProductionError>(client().projects()), text);
    }

    void projectsAsListed()
    {
        load(QJsonObject{{u"projects"_s, QJsonArray{project({{u"status"_s, u"ACTIVE_HEALTHY"_s}})}}});
        const QList<SupabaseProject> projects = blockingWait(client().projects());
        // The fixture gives no region, which must arrive as nullopt and not as an empty string.
        QCOMPARE(projects, (QList<SupabaseProject>{{u"abcdefghij"_s, u"app"_s, std::nullopt, u"ACTIVE_HEALTHY"_s}}));
        const auto sent
            = m_stubs.requestLog().matching(SupabaseManagementStub::serviceName, u"GET"_s, u"/v1/projects"_s);
        // The log masks the token, so this shows that a Bearer header was sent, not which token it
        // held.
        QCOMPARE(sent.first().header("authorization"), "Bearer ***");
        // The mark is 15 characters long with its closing space, so the cut compares the mark and
        // leaves the sentence to statusTable().
        QCOMPARE(failureText<SupabaseProductionError>(client(u"sbp_other"_s).projects()).left(15),
                 u"[unauthorized] "_s);
    }

    void stateSortsAndFilters()
    {
        load(QJsonObject{
            {u"projects"_s,
             QJsonArray{project(
                 {{u"health"_s,
                   QJsonArray{
                       QJsonObject{{u"name"_s, u"db"_s}, {u"status"_s, u"ACTIVE_HEALTHY"_s}},
                       QJsonObject{{u"name"_s, u"auth"_s}, {u"healthy"_s, true}}, QJsonObject{{u"name"_s, u"rest"_s}},
                       QJsonObject{
                           {u"name"_s, u"storage"_s}, {u"status"_s, u"ACTIVE_HEALTHY"_s}, {u"healthy"_s, false}}}},
                  {u"migrations"_s,
                   QJsonArray{QJsonObject{{u"version"_s, u"20231231120000"_s}},
                              QJsonObject{{u"version"_s, u"20240101000000"_s}, {u"name"_s, u"crea_tablas"_s}}}},
                  {u"lints"_s,
                   QJsonArray{lint(u"A"_s, u"WARN"_s), lint(u"B"_s, u"ERROR"_s), lint(u"I"_s, u"INFO"_s),
                              lint(u"C"_s, u"WARN"_s), lint(u"D"_s, u"ERROR"_s)}}})}}});
        const SupabaseState state = blockingWait(client().state(u"abcdefghij"_s));
        QCOMPARE(state.project.name, u"app"_s);
        QStringList lints;
        for (const SupabaseLint &found : state.security)
            lints.append(found.name);
        // Errors come first, then warnings, and INFO is dropped. Within a level the answer's order
        // is kept: A, B, I, C, D becomes B, D, A, C.
        QCOMPARE(lints, (QStringList{u"B"_s, u"D"_s, u"A"_s, u"C"_s}));
        // The answer lists the 2023 migration first, so the state has turned the order to newest
        // first. A name loses its underscores; without a name the version serves as the title.
        QCOMPARE(state.migrations.first().title(), u"crea tablas"_s);
        QCOMPARE(state.migrations.last().title(), u"20231231120000"_s);
        // Only rest counts, as it has neither a status nor a healthy flag. For storage the status
        // ACTIVE_HEALTHY outweighs healthy being false, and realtime, asked for but not answered,
        // is not counted.
        QCOMPARE(state.unhealthy().size(), 1);
        QCOMPARE(state.unhealthy().first().label(), u"API"_s);
        const auto health = m_stubs.requestLog().matching(SupabaseManagementStub::serviceName, u"GET"_s,
                                                          u"/v1/projects/abcdefghij/health"_s);
        QCOMPARE(health.first().query, u"services=auth%2Cdb%2Crest%2Cstorage%2Crealtime"_s);
    }

    void onlyTheProjectReadFailsTheState()
    {
        // The project 404 fails the state although the side reads answer.
        load(QJsonObject{{u"projects"_s, QJsonArray{project()}},
                         {u"answers"_s,
                          QJsonObject{{u"/v1/projects/abcdefghij"_s, QJsonObject{{u"status"_s, 404}}},
                                      {u"/v1/projects/abcdefghij/health"_s,
                                       QJsonObject{{u"status"_s, 200}, {u"body"_s, QJsonArray()}}}}}});
        QCOMPARE(failureText<SupabaseProductionError>(client().state(u"abcdefghij"_s)),
                 u"Supabase no encuentra ese proyecto o tu cuenta no tiene acceso."_s);
        // The project read and the three side reads were all sent, so a failing project does not
        // hold back the others.
        QCOMPARE(m_stubs.requestLog().entries().size(), 4);

        // A failing side read only empties its list.
        load(QJsonObject{
            {u"projects"_s, QJsonArray{project({{u"lints"_s, QJsonArray{lint(u"B"_s, u"ERROR"_s)}}})}},
            {u"answers"_s, QJsonObject{{u"/v1/projects/abcdefghij/health"_s, QJsonObject{{u"status"_s, 500}}}}}});
        const SupabaseState state = blockingWait(client().state(u"abcdefghij"_s));
        // With no health answer there are no services, and therefore none is reported as
        // unhealthy.
        QVERIFY(state.services.isEmpty() && state.unhealthy().isEmpty());
        QCOMPARE(state.security.size(), 1);

        // A stored ref that is no Supabase ref is never sent.
        m_stubs.clearRequestLog();
        // The slashes and dots would change the request path. The refusal uses the same sentence
        // as a 404.
        QCOMPARE(failureText<SupabaseProductionError>(client().state(u"../../v1/projects"_s)),
                 u"Supabase no encuentra ese proyecto o tu cuenta no tiene acceso."_s);
        QVERIFY(m_stubs.requestLog().entries().isEmpty());
    }

    void readings_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        // A null string stands for a missing status here; readings() turns it into nullopt.
        QTest::newRow("absent") << QString() << u"Desconocido"_s;
        QTest::newRow("healthy") << u"ACTIVE_HEALTHY"_s << u"Activo"_s;
        QTest::newRow("paused") << u"PAUSED"_s << u"En pausa"_s;
        QTest::newRow("coming up") << u"COMING_UP"_s << u"Arrancando"_s;
        // The value also contains PAUSE, yet it must read as failed and not as paused.
        QTest::newRow("failed") << u"PAUSE_FAILED"_s << u"Ha fallado"_s;
        // An unknown status is shown word by word with a capital first letter and the rest in
        // lower case.
        QTest::newRow("other") << u"GOING DOWN now"_s << u"Going Down Now"_s;
    }
    void readings()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        const SupabaseProject project{u"r"_s, u"n"_s, std::nullopt,
                                      status.isNull() ? std::nullopt : std::optional(status)};
        Q_UNUSED(project.region);
        QCOMPARE(project.statusLabel(), label);
        QCOMPARE(project.isActive(), status == u"ACTIVE_HEALTHY"_s);
    }

    void migrationDates()
    {
        const auto dateOf = [](const QString &version) { return SupabaseMigration{version, std::nullopt}.date(); };
        // The first 14 characters are read as year, month, day, hour, minute and second in UTC;
        // the trailing xyz is ignored.
        QCOMPARE(dateOf(u"20240101123045xyz"_s), QDateTime(QDate(2024, 1, 1), QTime(12, 30, 45), Qt::UTC));
        QVERIFY(!dateOf(u"2024"_s));
        // This one has the full 14 characters, so it is the month "xx" and not the length that
        // leaves it without a date.
        QVERIFY(!dateOf(u"2024xx01123045"_s));
        const SupabaseLint lint{u"n"_s, u"t"_s, u"WARN"_s, u"Usa `auth.uid()` aquí"_s, std::nullopt};
        QCOMPARE(lint.plainDetail(), u"Usa auth.uid() aquí"_s);
    }
};

TAVORN_TEST_MAIN(SupabaseManagementTest)
#include "tst_supabasemanagement.moc"
