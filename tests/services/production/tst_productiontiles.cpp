// The tiles of the production screen: what each service's tiles say, how
// they are judged and what they open.
#include "ProductionScreenData.h"
#include "TavornTest.h"

#include "platform/RelativeDate.h"
#include "services/production/ProductionTiles.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::test::screen;

using Level = ProductionAlert::Level;

namespace {

// Commits are appended in order of growing age, so the list runs newest first, and the release
// sits exactly 86400 seconds back between the two groups. The split holds while newerCommits stays
// at or below 86340, since the last new commit is 59 + newerCommits seconds old.
GitHubState repoWith(int newerCommits, int olderCommits)
{
    GitHubState state;
    state.repo = u"ana/alfa"_s;
    for (int index = 0; index < newerCommits; ++index)
        state.commits.append(commit(u"n%1"_s.arg(index), ago(60 + index)));
    // 90000 seconds is 25 hours, an hour before the release, so these commits must not be counted
    // as new.
    for (int index = 0; index < olderCommits; ++index)
        state.commits.append(commit(u"o%1"_s.arg(index), ago(90000 + index)));
    state.latestRelease = release(u"v2.0.0"_s, ago(86400));
    return state;
}

// The list is taken by value and moved into the result, so a braced list at the call site ends up
// in the track without a second copy.
GooglePlayTrack track(const QString &name, QList<GooglePlayRelease> releases)
{
    return {name, std::move(releases)};
}

} // namespace

// Each slot builds its own state, so the tests can run in any order or alone. Expected ages are
// formatted from the same ago() value that went into the state.
class ProductionTilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With 15 newer commits and none older, the list ends before it reaches the release, so the
    // count is only a lower bound and the text gets a plus sign. With 14 newer and one older, the
    // release falls inside the list and the count is exact.
    void commitsSinceTheRelease_data()
    {
        // Column names and types must match the QFETCH calls of the test slot, which looks the
        // values up by name.
        QTest::addColumn<int>("newer");
        QTest::addColumn<int>("older");
        QTest::addColumn<QString>("detail");
        QTest::newRow("all fifteen newer") << 15 << 0 << u"15+ commits desde el release"_s;
        QTest::newRow("fourteen") << 14 << 1 << u"14 commits desde el release"_s;
        QTest::newRow("one, no singular") << 1 << 3 << u"1 commits desde el release"_s;
        // Zero changes the whole sentence; there is no "0 commits" text.
        QTest::newRow("none") << 0 << 4 << u"Nada nuevo desde el release"_s;
    }

    void commitsSinceTheRelease()
    {
        QFETCH(int, newer);
        QFETCH(int, older);
        QFETCH(QString, detail);
        const ServiceTile tile = ProductionTiles::codeTile(repoWith(newer, older), true, now());
        QCOMPARE(tile.detail, detail);
        // The release tag stays the value in each row; only the detail follows the commit count.
        QCOMPARE(tile.value, u"v2.0.0"_s);
        QCOMPARE(tile.place, u"Código"_s);
        QCOMPARE(tile.source, u"GitHub"_s);
        QCOMPARE(tile.link, QUrl(u"https://github.com/ana/alfa"_s));
    }

    // One state is stripped step by step: first the failed check, then the remaining one, then the
    // release, then the commits. Each expectation relies on the removals before it, so the steps
    // can't be reordered.
    void codeTileLevelsAndNoRelease()
    {
        GitHubState state = repoWith(2, 0);
        // The running check comes first on purpose of the case: judging by the first entry alone
        // would give info, not bad.
        state.checks
            = {check(u"test"_s, u"in_progress"_s, std::nullopt), check(u"lint"_s, u"completed"_s, u"failure"_s)};
        // A failing check beats one still running.
        QCOMPARE(ProductionTiles::codeTile(state, true, now()).level, Level::bad);
        // Removes "lint", the failed check, and leaves "test" still running.
        state.checks.removeLast();
        QCOMPARE(ProductionTiles::codeTile(state, true, now()).level, Level::info);
        // Having no checks at all counts as good, not as unknown.
        state.checks.clear();
        QCOMPARE(ProductionTiles::codeTile(state, true, now()).level, Level::good);

        // Without a release there is nothing to count from, so the detail falls back to the age of
        // the newest commit, n0, which is 60 seconds old.
        state.latestRelease.reset();
        const ServiceTile tile = ProductionTiles::codeTile(state, true, now());
        QCOMPARE(tile.value, u"Sin releases"_s);
        QCOMPARE(tile.detail, u"Último commit "_s + RelativeDate::format(ago(60), now()));
        state.commits.clear();
        // QString compares a null and an empty string as equal, so this accepts either.
        QCOMPARE(ProductionTiles::codeTile(state, true, now()).detail, QString());
    }

    // Before the first read, and after a read without the service's state.
    void loadingTiles()
    {
        const QList<ServiceTile> before = ProductionTiles::of(Service::github, std::nullopt, now());
        // A failed QCOMPARE returns from the slot, so before[0] is read only when the list holds
        // one tile.
        QCOMPARE(before.size(), 1);
        QVERIFY(before[0].isLoading());
        // isLoading() is true in both halves of this test; loaded is what tells them apart, false
        // before the first read and true after it.
        QVERIFY(!before[0].loaded);
        ProductionSnapshot failed;
        failed.fetchedAt = now();
        // Only GitHub gets an error here, yet the loop expects the same kind of placeholder from
        // all six services, so the placeholder does not depend on an error being present.
        failed.gitHubError = u"Sin conexión."_s;
        for (const Service service : {Service::github, Service::vercel, Service::expo, Service::appstore,
                                      Service::googleplay, Service::supabase}) {
            const QList<ServiceTile> tiles = ProductionTiles::of(service, failed, now());
            QCOMPARE(tiles.size(), 1);
            QVERIFY(tiles[0].isLoading());
            QVERIFY(tiles[0].loaded);
            QCOMPARE(tiles[0].source, service.name());
        }
        // PostHog gives no tile at all, not even a placeholder.
        QVERIFY(ProductionTiles::of(Service::posthog, failed, now()).isEmpty());
    }

    // The newest deployment decides the level, value and detail, while the link goes to a READY
    // one, even when that is older.
    void webTileOpensOnlyTheLiveSite()
    {
        VercelState state{u"alfa"_s,
                          {deployment(u"dpl_new"_s, u"ERROR"_s, ago(120), u"Rompe el menú"_s),
                           deployment(u"dpl_old"_s, u"READY"_s, ago(7200))}};
        ServiceTile tile = ProductionTiles::webTile(state, true, now());
        QCOMPARE(tile.level, Level::bad);
        QCOMPARE(tile.value, u"Ha fallado"_s);
        QCOMPARE(tile.detail, u"Rompe el menú · "_s + RelativeDate::format(ago(120), now()));
        // dpl_old is two hours old but is the one that is READY, so the link skips the failed
        // dpl_new.
        QCOMPARE(tile.link, QUrl(u"https://dpl_old.vercel.app"_s));

        state.deployments.first().state = u"BUILDING"_s;
        QCOMPARE(ProductionTiles::webTile(state, true, now()).value, u"Desplegando"_s);
        // Replacing the list also removes the READY deployment. A canceled one alone counts as not
        // deployed and leaves nothing to link to.
        state.deployments = {deployment(u"dpl_q"_s, u"CANCELED"_s, ago(60))};
        tile = ProductionTiles::webTile(state, true, now());
        QCOMPARE(tile.value, u"Sin desplegar"_s);
        QCOMPARE(tile.link, std::nullopt);
        state.deployments.clear();
        tile = ProductionTiles::webTile(state, true, now());
        QCOMPARE(tile.level, Level::warn);
        QCOMPARE(tile.detail, u"Aún no hay despliegues de producción"_s);
        QCOMPARE(tile.link, std::nullopt);
    }

    // The tiles go from one general tile, when there are no builds, to one per platform that has
    // builds or submissions. The state is carried forward between the stages.
    void appTilesPerPlatform()
    {
        ExpoState state;
        state.app = u"@ana/alfa"_s;
        QList<ServiceTile> tiles = ProductionTiles::appTiles(state, true, now());
        QCOMPARE(tiles.size(), 1);
        QCOMPARE(tiles[0].place, u"Apps"_s);
        QCOMPARE(tiles[0].value, u"Sin builds"_s);
        QCOMPARE(tiles[0].detail, u"@ana/alfa"_s);
        // The owner and slug in "@ana/alfa" become the two path parts "ana" and "alfa", without
        // the at sign.
        QCOMPARE(tiles[0].link, QUrl(u"https://expo.dev/accounts/ana/projects/alfa/builds"_s));

        // Android only, its newest store build failed and nothing was sent.
        state.builds = {expoBuild(u"a2"_s, u"ANDROID"_s, u"ERRORED"_s, ago(600)),
                        expoBuild(u"a1"_s, u"ANDROID"_s, u"FINISHED"_s, ago(9000))};
        tiles = ProductionTiles::appTiles(state, true, now());
        QCOMPARE(tiles.size(), 1);
        QCOMPARE(tiles[0].place, u"Android · Google Play"_s);
        QCOMPARE(tiles[0].level, Level::bad);
        // Nothing has been submitted yet, so the value is the version and number of a build.
        QCOMPARE(tiles[0].value, u"1.4.0 (27)"_s);
        QCOMPARE(tiles[0].detail, u"Build fallida "_s + RelativeDate::format(ago(600), now()));

        ExpoSubmission sent;
        sent.id = u"s1"_s;
        sent.platform = u"IOS"_s;
        sent.status = u"FINISHED"_s;
        sent.createdAt = ago(300);
        // 1.3.0 (20) differs from the 1.4.0 (27) that expoBuild gave the Android build, which
        // shows that a submission supplies the value once there is one.
        sent.submittedBuild = ExpoSubmission::Built{u"1.3.0"_s, u"20"_s};
        state.submissions = {sent};
        // Prepended to keep the builds newest first: 100, 600 and 9000 seconds old. This running
        // build makes the level info, although value and detail come from the finished submission.
        state.builds.prepend(expoBuild(u"i1"_s, u"IOS"_s, u"IN_PROGRESS"_s, ago(100)));
        // Without an owner no project address can be built, so the link checked below is empty.
        state.app = u"alfa"_s;
        tiles = ProductionTiles::appTiles(state, true, now());
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles[0].place, u"iOS · App Store"_s);
        QCOMPARE(tiles[0].level, Level::info);
        QCOMPARE(tiles[0].value, u"1.3.0 (20)"_s);
        QCOMPARE(tiles[0].detail, u"Enviada "_s + RelativeDate::format(ago(300), now()));
        QCOMPARE(tiles[0].link, std::nullopt);
    }

    void storeTilesPerPlatform()
    {
        AppStoreState state;
        state.appID = u"6470000001"_s;
        state.app = u"Alfa"_s;
        QList<ServiceTile> tiles = ProductionTiles::storeTiles(state, true);
        QCOMPARE(tiles.size(), 1);
        QCOMPARE(tiles[0].value, u"Sin versiones"_s);
        QCOMPARE(tiles[0].detail, u"Alfa"_s);

        // v3 and v2 leave the platform to the helper's default, shown as iOS; only m1 names
        // MAC_OS. Three versions therefore give two tiles.
        state.versions = {storeVersion(u"v3"_s, u"1.3"_s, u"IN_REVIEW"_s, ago(100)),
                          storeVersion(u"v2"_s, u"1.2"_s, u"READY_FOR_SALE"_s, ago(90000)),
                          storeVersion(u"m1"_s, u"1.0"_s, u"PREPARE_FOR_SUBMISSION"_s, ago(100), u"MAC_OS"_s)};
        tiles = ProductionTiles::storeTiles(state, true);
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles[0].place, u"iOS · App Store"_s);
        // The value is the version on sale, 1.2, while the newer 1.3 under review sets the level
        // and the detail.
        QCOMPARE(tiles[0].value, u"1.2"_s);
        QCOMPARE(tiles[0].level, Level::info);
        QCOMPARE(tiles[0].detail, u"1.3: en revisión"_s);
        QCOMPARE(tiles[0].link, QUrl(u"https://appstoreconnect.apple.com/apps/6470000001/distribution"_s));
        // Nothing live: the pending version is still told.
        QCOMPARE(tiles[1].value, u"Sin publicar"_s);
        QCOMPARE(tiles[1].level, Level::warn);
        QCOMPARE(tiles[1].detail, u"1.0: preparando el envío"_s);

        // With no pending version left, the level rises to good and the detail describes the
        // version on sale.
        state.versions = {storeVersion(u"v2"_s, u"1.2"_s, u"READY_FOR_SALE"_s, ago(90000))};
        tiles = ProductionTiles::storeTiles(state, true);
        QCOMPARE(tiles[0].level, Level::good);
        QCOMPARE(tiles[0].detail, u"A la venta"_s);
    }

    // The tracks are given with production last, but its tile is expected first and the open test
    // second. The order comes from a ranking of the tracks, not from the list, and internal and
    // alpha drop out.
    void playTilesShowTheFirstTwoTracks()
    {
        GooglePlayState state;
        state.package = u"com.ana.alfa"_s;
        state.tracks
            = {track(u"internal"_s, {playRelease(u"1.5"_s, u"completed"_s)}),
               track(u"alpha"_s, {playRelease(u"1.4"_s, u"completed"_s)}),
               track(u"beta"_s, {playRelease(u"1.3"_s, u"halted"_s)}),
               track(u"production"_s,
                     {playRelease(u"1.2"_s, u"inProgress"_s, {}, 0.25), playRelease(u"1.1"_s, u"completed"_s)})};
        const QList<ServiceTile> tiles = ProductionTiles::playTiles(state, true);
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles[0].place, u"Android · Producción"_s);
        QCOMPARE(tiles[0].level, Level::info);
        // The release still rolling out, 1.2, is shown ahead of the completed 1.1.
        QCOMPARE(tiles[0].value, u"1.2"_s);
        QCOMPARE(tiles[0].link, QUrl(u"https://play.google.com/store/apps/details?id=com.ana.alfa"_s));
        QCOMPARE(tiles[1].place, u"Android · Prueba abierta"_s);
        QCOMPARE(tiles[1].level, Level::bad);
        // Beta holds only a halted release, so nothing counts as published and 1.3 moves to the
        // detail.
        QCOMPARE(tiles[1].value, u"Sin publicar"_s);
        // Only the version prefix is fixed here; the wording after it can change without breaking
        // the test.
        QVERIFY(tiles[1].detail.startsWith(u"1.3: "_s));
        // Production links to the public store page by package name; the test track goes to the
        // console.
        QCOMPARE(tiles[1].link, QUrl(u"https://play.google.com/console/developers/app-list"_s));

        state.tracks.clear();
        const QList<ServiceTile> none = ProductionTiles::playTiles(state, true);
        QCOMPARE(none.size(), 1);
        QCOMPARE(none[0].value, u"Sin versiones"_s);
        QCOMPARE(none[0].detail, u"com.ana.alfa"_s);
    }

    // The project status is judged first, then its services. Each step lifts one obstacle: paused
    // gives warn, active with an unhealthy service gives bad, and no services listed gives good.
    void databaseTile()
    {
        SupabaseState state = supabaseState(u"PAUSED"_s);
        state.services = {{u"db"_s, u"UNHEALTHY"_s, false}};
        // Paused wins over unhealthy services.
        ServiceTile tile = ProductionTiles::databaseTile(state, true);
        QCOMPARE(tile.level, Level::warn);
        // With no migrations in the state, the detail is the project's name.
        QCOMPARE(tile.detail, u"alfa-prod"_s);
        QCOMPARE(tile.link, QUrl(u"https://supabase.com/dashboard/project/abcdefghijklmnopqrst"_s));
        state.project.status = u"ACTIVE_HEALTHY"_s;
        QCOMPARE(ProductionTiles::databaseTile(state, true).level, Level::bad);
        state.services.clear();
        state.migrations = {{u"20260310110000"_s, u"crea_pagos"_s}};
        tile = ProductionTiles::databaseTile(state, true);
        QCOMPARE(tile.level, Level::good);
        QCOMPARE(tile.value, u"Activo"_s);
        // The underscore in crea_pagos is shown as a space.
        QCOMPARE(tile.detail, u"Última migración: crea pagos"_s);
    }
};

// The class uses Q_OBJECT inside a .cpp, so the moc output has to be included after the full class
// definition.
TAVORN_TEST_MAIN(ProductionTilesTest)
#include "tst_productiontiles.moc"
