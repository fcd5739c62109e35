// The production history: the events of each service, their order and
// links, and the compact ages of the rows.
#include "ProductionScreenData.h"
#include "StateFixture.h"
#include "TavornTest.h"

#include "services/production/EventRow.h"
#include "services/production/ProductionTimeline.h"
#include "services/production/ProductionView.h"
#include "ui/style/Theme.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::test::screen;

namespace {

// Reducing the events to their ids lets one QCOMPARE check the count, the order and the identity
// of the rows together.
QStringList ids(const QList<ProductionEvent> &events)
{
    QStringList result;
    for (const ProductionEvent &event : events)
        result.append(event.id);
    return result;
}

// Only the read time is set. Each test fills in the service it is about and the others stay
// without state.
ProductionSnapshot snapshotAt()
{
    ProductionSnapshot snapshot;
    snapshot.fetchedAt = now();
    return snapshot;
}

} // namespace

// Most slots build a snapshot, ask for one service's events and then check them by index. The
// indexes depend on newest-first order, so changing an age in the input can shift which event a
// line checks.
class ProductionTimelineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows sit on both sides of each change of unit. Ages are cut down, not rounded: 119 / 60
    // gives 1 min and 86399 / 3600 gives 23 h.
    void shortAges_data()
    {
        // The values in the rows are wrapped in qint64 because Qt Test rejects data whose type
        // differs from the column's.
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("age");
        // A date 500 seconds ahead is held at the minimum of one minute, the same as an age of
        // zero.
        QTest::newRow("future") << qint64(-500) << u"1 min"_s;
        QTest::newRow("now") << qint64(0) << u"1 min"_s;
        QTest::newRow("under two minutes") << qint64(119) << u"1 min"_s;
        QTest::newRow("two minutes") << qint64(120) << u"2 min"_s;
        QTest::newRow("59:59") << qint64(3599) << u"59 min"_s;
        QTest::newRow("an hour") << qint64(3600) << u"1 h"_s;
        QTest::newRow("almost a day") << qint64(86399) << u"23 h"_s;
        QTest::newRow("a day") << qint64(86400) << u"1 d"_s;
        // 864005 seconds divided by 86400 is 10; the five spare seconds are dropped.
        QTest::newRow("ten days") << qint64(10 * 86400 + 5) << u"10 d"_s;
    }

    void shortAges()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, age);
        QCOMPARE(EventRow::short_(ago(seconds), now()), age);
    }

    void anUndatedCommitIsOldestAndItsAgeIsInDays()
    {
        ProductionSnapshot snapshot = snapshotAt();
        GitHubState gitHub;
        gitHub.repo = u"ana/alfa"_s;
        // The undated commit is first in the input, so finding it last shows that it was sorted
        // there. The other two share one date to check that ties keep their input order.
        gitHub.commits
            = {commit(u"aaaaaaa1"_s, std::nullopt), commit(u"bbbbbbb2"_s, ago(600)), commit(u"ccccccc3"_s, ago(600))};
        // At 300 seconds the release is newer than both dated commits, which puts it at index 0
        // although it is held apart from the commit list.
        gitHub.latestRelease = release(u"v1.2.0"_s, ago(300));
        snapshot.gitHub = gitHub;

        const QList<ProductionEvent> events = ProductionTimeline::events(Service::github, snapshot);
        // Equal dates keep the repository's order; the dateless commit last.
        QCOMPARE(ids(events), (QStringList{u"release-77"_s, u"bbbbbbb2"_s, u"ccccccc3"_s, u"aaaaaaa1"_s}));
        QCOMPARE(events[0].title, u"Release v1.2.0 publicado"_s);
        QCOMPARE(events[0].effect, u"GitHub · se creó su versión en Tavorn"_s);
        // The effect shows the first seven characters of the hash: bbbbbbb2 becomes bbbbbbb.
        QCOMPARE(events[1].effect, u"GitHub · ana · bbbbbbb"_s);
        QCOMPARE(events[1].icon, u"arrow.triangle.branch"_s);
        const QString age = EventRow::short_(events[3].date, now());
        QVERIFY(age.endsWith(u" d"_s));
        // Chopping two characters removes " d" and leaves the number. More than 700000 days is
        // over 1,900 years, so the missing date stands for a moment near the start of the calendar
        // or earlier; the 1970 epoch would give far fewer days. Text that is not a number converts
        // to 0 and fails.
        QVERIFY(age.chopped(2).toLongLong() > 700000);

        // A release without a date gives no event; the other services none.
        gitHub.latestRelease = release(u"v1.3.0"_s, std::nullopt);
        // The snapshot holds its own copy of the state, so a change to gitHub counts only after it
        // is assigned again.
        snapshot.gitHub = gitHub;
        // The three commits remain, the undated one included; a missing date removes a release but
        // not a commit.
        QCOMPARE(ProductionTimeline::events(Service::github, snapshot).size(), 3);
        for (const Service service : {Service::vercel, Service::googleplay, Service::posthog, Service::figma})
            QVERIFY(ProductionTimeline::events(service, snapshot).isEmpty());
        // With no snapshot the history is simply empty, unlike the tiles, which show a
        // placeholder.
        QVERIFY(ProductionTimeline::events(Service::github, std::nullopt).isEmpty());
    }

    // Addresses from a service open only as https pages.
    void linksFromOutsideAreHttpsOnly()
    {
        ProductionSnapshot snapshot = snapshotAt();
        GitHubState gitHub;
        // The first two commits get addresses with other schemes, and the third keeps the https
        // one from the helper as a control. Their ages of 60, 120 and 180 seconds fix the indexes
        // used below.
        GitHubCommit plain = commit(u"1111111a"_s, ago(60));
        plain.htmlUrl = u"http://github.com/ana/alfa/commit/1"_s;
        GitHubCommit script = commit(u"2222222b"_s, ago(120));
        script.htmlUrl = u"javascript:alert(1)"_s;
        gitHub.commits = {plain, script, commit(u"3333333c"_s, ago(180))};
        snapshot.gitHub = gitHub;
        const QList<ProductionEvent> events = ProductionTimeline::events(Service::github, snapshot);
        // A rejected address costs the event its link, but the event itself stays in the list.
        QCOMPARE(events[0].link, std::nullopt);
        QCOMPARE(events[1].link, std::nullopt);
        QCOMPARE(events[2].link, QUrl(u"https://github.com/ana/alfa/commit/3333333c"_s));
        // Without a link the help shows the commit's text; with one it names the host that would
        // open.
        QCOMPARE(EventRow::help(events[0]), u"Arregla el pago"_s);
        QCOMPARE(EventRow::help(events[2]), u"Abrir en github.com"_s);
    }

    // ERROR, BUILDING and READY have wording of their own. Another state, such as CANCELED, is
    // shown in lower case with the faint colour.
    void vercelDeploymentsTellTheirState()
    {
        ProductionSnapshot snapshot = snapshotAt();
        VercelDeployment odd = deployment(u"dpl_4"_s, u"CANCELED"_s, ago(400));
        // The event's link depends on the inspector address, so clearing it leaves this event
        // without one.
        odd.inspectorUrl.reset();
        snapshot.vercel = VercelState{u"alfa"_s,
                                      {deployment(u"dpl_1"_s, u"ERROR"_s, ago(100)),
                                       deployment(u"dpl_2"_s, u"BUILDING"_s, ago(200)),
                                       deployment(u"dpl_3"_s, u"READY"_s, ago(300)), odd}};
        const QList<ProductionEvent> events = ProductionTimeline::events(Service::vercel, snapshot);
        QCOMPARE(events.size(), 4);
        QCOMPARE(events[0].title, u"Despliegue en la web: ha fallado"_s);
        QCOMPARE(events[0].color, Theme::red);
        QCOMPARE(events[1].title, u"Despliegue en la web: en marcha"_s);
        QCOMPARE(events[2].title, u"Despliegue en la web: en línea"_s);
        QCOMPARE(events[3].title, u"Despliegue en la web: canceled"_s);
        QCOMPARE(events[3].color, Theme::textFaint);
        QCOMPARE(events[3].link, std::nullopt);
        QCOMPARE(events[0].effect, u"Vercel · Nueva portada"_s);
    }

    // Builds, submissions and updates are merged into one list by date. The expected order comes
    // from 300, 500, 600, 700 and 800 seconds.
    void expoBuildsSubmissionsAndOneEventPerUpdateGroup()
    {
        ProductionSnapshot snapshot = snapshotAt();
        ExpoState expo;
        expo.app = u"@ana/alfa"_s;
        ExpoBuild bare = expoBuild(u"b1"_s, u"IOS"_s, u"FINISHED"_s, ago(900));
        // The completion time replaces the 900 seconds given to expoBuild as the event's date, so
        // b1 is placed at 800.
        bare.completedAt = ago(800);
        ExpoBuild described = expoBuild(u"b2"_s, u"ANDROID"_s, u"ERRORED"_s, ago(700));
        described.buildProfile = u"production"_s;
        // The message starts with a blank line and an indent. The effect takes the first line that
        // has text, trimmed, and drops the lines after it.
        described.gitCommitMessage = u"\n  Sube la versión\nmás texto"_s;
        expo.builds = {bare, described};
        ExpoSubmission submission;
        submission.id = u"s1"_s;
        submission.platform = u"IOS"_s;
        submission.status = u"IN_QUEUE"_s;
        submission.createdAt = ago(600);
        expo.submissions = {submission};
        // u1 and u2 share group g1, so they yield one event. It is u1, the first in the list,
        // although u2 is newer and has a message, a branch and a runtime.
        ExpoUpdate first{u"u1"_s, std::nullopt, ago(500), u"ios"_s, u"g1"_s, std::nullopt, std::nullopt};
        ExpoUpdate twin{u"u2"_s, u"Otra"_s, ago(400), u"android"_s, u"g1"_s, u"main"_s, u"1.0"_s};
        ExpoUpdate other{u"u3"_s, u"Arreglo"_s, ago(300), u"ios"_s, u"g2"_s, u"main"_s, u"1.0"_s};
        expo.updates = {first, twin, other};
        snapshot.expo = expo;

        const QList<ProductionEvent> events = ProductionTimeline::events(Service::expo, snapshot);
        QCOMPARE(ids(events), (QStringList{u"u3"_s, u"u1"_s, u"s1"_s, u"b2"_s, u"b1"_s}));
        QCOMPARE(events[0].effect, u"Expo · rama main · runtime 1.0"_s);
        QCOMPARE(events[1].title, u"Actualización OTA: sin mensaje"_s);
        // A missing branch is shown as a question mark, while a missing runtime leaves its part
        // out altogether.
        QCOMPARE(events[1].effect, u"Expo · rama ?"_s);
        QCOMPARE(events[1].link, QUrl(u"https://expo.dev/accounts/ana/projects/alfa/updates"_s));
        QCOMPARE(events[2].title, u"Envío a App Store Connect: en marcha"_s);
        QCOMPARE(events[2].color, ProductionView::infoBlue);
        QCOMPARE(events[3].title, u"Build de Android 1.4.0 (27): ha fallado"_s);
        QCOMPARE(events[3].effect, u"Expo · production · Sube la versión"_s);
        // This build has neither profile nor commit message, so the text ends right after the
        // separator.
        QCOMPARE(events[4].effect, u"Expo · "_s);
        QCOMPARE(events[4].date, ago(800));
        QCOMPARE(events[4].link, QUrl(u"https://expo.dev/accounts/ana/projects/alfa/builds/b1"_s));

        // A name that is not owner/slug links nowhere.
        expo.app = u"alfa"_s;
        snapshot.expo = expo;
        for (const ProductionEvent &event : ProductionTimeline::events(Service::expo, snapshot))
            QCOMPARE(event.link, std::nullopt);
    }

    void appStoreVersionsAndBuilds()
    {
        ProductionSnapshot snapshot = snapshotAt();
        AppStoreState store;
        store.appID = u"6470000001"_s;
        store.app = u"Alfa"_s;
        // v1 has no date and gives no event, which leaves v2 and the build in the expected ids.
        store.versions = {storeVersion(u"v2"_s, u"1.3"_s, u"REJECTED"_s, ago(100)),
                          storeVersion(u"v1"_s, u"1.2"_s, u"READY_FOR_SALE"_s, std::nullopt)};
        // The last field marks the build as expired. That outranks its VALID state, so the title
        // says "caducada".
        AppStoreBuild expired{u"bd1"_s, u"45"_s, u"1.3"_s, u"IOS"_s, ago(200), u"VALID"_s, true};
        store.builds = {expired};
        snapshot.appStore = store;
        const QList<ProductionEvent> events = ProductionTimeline::events(Service::appstore, snapshot);
        QCOMPARE(ids(events), (QStringList{u"v2"_s, u"bd1"_s}));
        QCOMPARE(events[0].title, u"Versión 1.3 de iOS: rechazada"_s);
        QCOMPARE(events[0].link, QUrl(u"https://appstoreconnect.apple.com/apps/6470000001/distribution"_s));
        QCOMPARE(events[1].title, u"Build 1.3 (45) de iOS subida: caducada"_s);
        // Builds link to the TestFlight page of the app, versions to its distribution page.
        QCOMPARE(events[1].link, QUrl(u"https://appstoreconnect.apple.com/apps/6470000001/testflight"_s));
    }

    // Of the five newest migrations, one whose version is no date is
    // dropped and not replaced by the sixth.
    void atMostFiveMigrations()
    {
        ProductionSnapshot snapshot = snapshotAt();
        SupabaseState supabase = supabaseState(u"ACTIVE_HEALTHY"_s);
        // The cut to five happens before the versions are read as dates. The first five entries
        // are taken, "sin-fecha" is then discarded and four events remain; 20260305110000 never
        // moves up. A migration without a name still gives an event, as the second entry shows.
        supabase.migrations = {
            {u"20260310110000"_s, u"crea_pagos"_s}, {u"20260309110000"_s, std::nullopt}, {u"sin-fecha"_s, u"rara"_s},
            {u"20260307110000"_s, u"b"_s},          {u"20260306110000"_s, u"c"_s},       {u"20260305110000"_s, u"d"_s}};
        snapshot.supabase = supabase;
        const QList<ProductionEvent> events = ProductionTimeline::events(Service::supabase, snapshot);
        // Each id is the version with a "migration-" prefix, and the event's date is read from
        // that same version.
        QCOMPARE(ids(events),
                 (QStringList{u"migration-20260310110000"_s, u"migration-20260309110000"_s,
                              u"migration-20260307110000"_s, u"migration-20260306110000"_s}));
        QCOMPARE(events[0].title, u"Migración: crea pagos"_s);
        QCOMPARE(events[0].effect, u"Supabase · aplicada en alfa-prod"_s);
        QCOMPARE(events[0].link, QUrl(u"https://supabase.com/dashboard/project/abcdefghijklmnopqrst"_s));
    }
};

TAVORN_TEST_MAIN(ProductionTimelineTest)
#include "tst_productiontimeline.moc"
