// What the production alerts make of a snapshot: their order, levels, texts
// and event ids, the thresholds of the GitHub section, and the pages a pull
// request cites.
#include "StateFixture.h"
#include "TavornTest.h"

#include "services/production/ProductionState.h"

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

using Level = ProductionAlert::Level;

// Handed to productionAlerts as the current time, so ages such as "9 días" come out the same on
// whatever day the tests run.
const QDateTime now = QDateTime(QDate(2024, 5, 20), QTime(12, 0), Qt::UTC);

// A commit without a date also has no git author here, since hasGitAuthor follows the date.
GitHubCommit commit(const QString &sha, std::optional<QDateTime> date, const QString &message = u"Arregla el pago"_s)
{
    GitHubCommit commit;
    commit.sha = sha;
    commit.htmlUrl = u"https://github.com/octo/app/commit/"_s + sha;
    commit.message = message;
    commit.hasGitAuthor = date.has_value();
    commit.gitAuthorDate = date;
    return commit;
}

// The default date is now, so a pull request has age zero and can't raise the waiting alert unless
// a test gives it an older date.
GitHubPull pull(qint64 number, const QString &title, std::optional<QDateTime> createdAt = now,
                const QString &branch = u"main"_s)
{
    GitHubPull pull;
    pull.number = number;
    pull.title = title;
    pull.htmlUrl = u"https://github.com/octo/app/pull/%1"_s.arg(number);
    pull.headRef = branch;
    pull.createdAt = createdAt;
    return pull;
}

GitHubRelease release(const QString &tag, const QDateTime &published)
{
    GitHubRelease release;
    release.id = 7;
    release.tagName = tag;
    release.publishedAt = published;
    release.htmlUrl = u"https://github.com/octo/app/releases/"_s + tag;
    return release;
}

// The id is random on each call, so tests compare pages by title or number. The number is what a
// code such as S-12 is matched against.
PageSummary spec(int number)
{
    PageSummary page;
    page.id = QUuid::createUuid();
    page.kind = PageKind::spec;
    page.number = number;
    page.title = u"Spec %1"_s.arg(number);
    return page;
}

SupabaseLint lint(const QString &title, const QString &level)
{
    // The name is the same for each finding; the title and level are what tell them apart in the
    // results.
    return SupabaseLint{u"rls"_s, title, level, std::nullopt, std::nullopt};
}

// Every section with something to say, newest entries first.
ProductionSnapshot everything()
{
    ProductionSnapshot snapshot;
    snapshot.fetchedAt = now;

    // The failed deployment goes first in the list because the first entry is the one judged as
    // the latest. The ready one behind it must not hide the failure.
    VercelDeployment failed;
    failed.uid = u"dpl_9"_s;
    failed.state = u"ERROR"_s;
    failed.inspectorUrl = u"https://vercel.com/ana/web/dpl_9"_s;
    // Two lines on purpose: the alert's detail is expected to keep only "Nuevo pago".
    failed.meta = VercelDeployment::Meta{u"Nuevo pago\ncon detalle"_s, std::nullopt, std::nullopt};
    VercelDeployment ready;
    ready.uid = u"dpl_8"_s;
    ready.state = u"READY"_s;
    snapshot.vercel = VercelState{u"web"_s, {failed, ready}};

    ExpoState expo;
    expo.app = u"@ana/tienda"_s;
    const QDateTime t0 = now.addDays(-1);
    // Android is listed before iOS with the same date, while the expected alerts put iOS first, so
    // their order can't come from this list. The older finished iOS build must not cancel the
    // newer failure.
    expo.builds = {
        ExpoBuild{u"b-and"_s, u"ANDROID"_s, u"ERRORED"_s, u"1.4.0"_s, u"27"_s, std::nullopt, std::nullopt, t0,
                  std::nullopt, std::nullopt},
        ExpoBuild{u"b-ios"_s, u"IOS"_s, u"ERRORED"_s, u"1.4.0"_s, u"28"_s, std::nullopt, std::nullopt, t0, std::nullopt,
                  u"Sube la versión"_s},
        ExpoBuild{u"b-ios-old"_s, u"IOS"_s, u"FINISHED"_s, u"1.3.0"_s, u"20"_s, std::nullopt, std::nullopt,
                  t0.addDays(-3), std::nullopt, std::nullopt},
    };
    expo.submissions = {ExpoSubmission{u"s-ios"_s, u"IOS"_s, u"ERRORED"_s, t0, std::nullopt,
                                       ExpoSubmission::Built{u"1.4.0"_s, u"28"_s}}};
    snapshot.expo = expo;

    AppStoreState store;
    store.appID = u"123"_s;
    store.app = u"Tienda"_s;
    // One version for each outcome: a rejection is bad and has an event, an approval waiting for
    // release is a warning with an event, and missing export compliance is a warning without one.
    store.versions = {
        AppStoreVersion{u"v1"_s, u"2.0"_s, u"IOS"_s, u"REJECTED"_s, now},
        AppStoreVersion{u"v2"_s, u"1.1"_s, u"MAC_OS"_s, u"PENDING_DEVELOPER_RELEASE"_s, now},
        AppStoreVersion{u"v3"_s, u"1.0"_s, u"TV_OS"_s, u"WAITING_FOR_EXPORT_COMPLIANCE"_s, now},
    };
    store.builds = {AppStoreBuild{u"bld"_s, u"45"_s, u"2.0"_s, u"IOS"_s, now, u"INVALID"_s, false}};
    snapshot.appStore = store;

    GooglePlayState play;
    play.package = u"com.ana.tienda"_s;
    // The beta track comes first here but its alert is expected after the production one.
    // Production also holds two releases, one halted and one rolling out, and both must be
    // reported.
    play.tracks = {
        GooglePlayTrack{u"beta"_s, {GooglePlayRelease{u"2.1"_s, std::nullopt, u"halted"_s, std::nullopt}}},
        GooglePlayTrack{u"production"_s,
                        {GooglePlayRelease{u"2.0"_s, std::nullopt, u"inProgress"_s, 0.25},
                         GooglePlayRelease{u"1.9"_s, std::nullopt, u"halted"_s, std::nullopt}}},
    };
    snapshot.play = play;

    SupabaseState supabase;
    supabase.project = SupabaseProject{u"abcd"_s, u"tienda-db"_s, std::nullopt, u"ACTIVE_HEALTHY"_s};
    supabase.services = {SupabaseServiceHealth{u"auth"_s, u"UNHEALTHY"_s, std::nullopt}};
    // One error and one warning: the alert counts just the error, but its detail names both.
    supabase.security = {lint(u"RLS desactivado"_s, u"ERROR"_s), lint(u"Función insegura"_s, u"WARN"_s)};
    snapshot.supabase = supabase;

    GitHubState gitHub;
    gitHub.repo = u"octo/app"_s;
    // Commits dated one to five minutes before now, newest first, so sha0 is the last commit. All
    // five are later than the release of two days ago, which is just enough for the overdue
    // release alert.
    for (int i = 0; i < 5; ++i)
        gitHub.commits.append(commit(u"sha%1"_s.arg(i), now.addSecs(-60 * (i + 1))));
    gitHub.latestRelease = release(u"v1.0"_s, now.addDays(-2));
    // The successful check is there to prove that the alert's detail names only the failing one.
    gitHub.checks = {GitHubCheckRun{u"test"_s, u"completed"_s, u"failure"_s, u"https://github.com/octo/app/runs/1"_s},
                     GitHubCheckRun{u"lint"_s, u"completed"_s, u"success"_s, std::nullopt}};
    // Number 12 is nine days old and cites no page, so it raises two alerts. Number 13 is new and
    // cites S-1, so it stays silent as long as the test passes spec(1).
    gitHub.openPulls = {pull(12, u"Pago con tarjeta"_s, now.addDays(-9)), pull(13, u"S-1: login"_s)};
    snapshot.gitHub = gitHub;
    return snapshot;
}

// Flattens each alert to "level | title | event", with "-" for a missing event, so a failed
// comparison shows readable text. Links, details and services are left out and need their own
// checks.
QStringList lines(const QList<ProductionAlert> &alerts)
{
    // Indexed by the numeric value of Level, so the words must follow the enum's order; a new or
    // moved level needs the same change here.
    static const char *levels[] = {"good", "info", "warn", "bad"};
    QStringList result;
    for (const ProductionAlert &alert : alerts) {
        result.append(QString::fromLatin1(levels[int(alert.level)]) + u" | "_s + alert.title + u" | "_s
                      + alert.event.value_or(u"-"_s));
    }
    return result;
}

// Leaving the service empty asks for the alerts of every section, and the fixed now stands in for
// the clock.
QList<ProductionAlert> alertsOf(const ProductionSnapshot &snapshot, const QList<PageSummary> &pages = {},
                                std::optional<Service> service = std::nullopt)
{
    return ProductionState::productionAlerts(snapshot, service, pages, now);
}

// Overwrites any repo the caller set. The state is taken by value, so the move empties only this
// function's copy.
ProductionSnapshot withGitHub(GitHubState gitHub)
{
    ProductionSnapshot snapshot;
    snapshot.fetchedAt = now;
    gitHub.repo = u"octo/app"_s;
    snapshot.gitHub = std::move(gitHub);
    return snapshot;
}

} // namespace

// Each test builds its own snapshot and reads the resulting alerts, with no state carried between
// slots. The slots ending in _data feed rows to the test of the same name without that suffix, and
// each row runs as a separate case.
class ProductionAlertsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionsComeInOrderWithTheirEvents()
    {
        // The page S-1 is needed so that pull request 13 counts as citing a spec; without it the
        // list would gain one more alert.
        const QList<ProductionAlert> alerts = alertsOf(everything(), {spec(1)});
        QCOMPARE(lines(alerts),
                 (QStringList{
                     u"bad | El último despliegue de la web ha fallado | vercel-failed-dpl_9"_s,
                     u"bad | La última build de iOS ha fallado | expo-build-failed-b-ios"_s,
                     u"bad | El envío a App Store Connect ha fallado | expo-submission-failed-s-ios"_s,
                     u"bad | La última build de Android ha fallado | expo-build-failed-b-and"_s,
                     u"bad | Apple ha rechazado la versión 2.0 de iOS | appstore-rejected-IOS-2.0-REJECTED"_s,
                     u"warn | La versión 1.1 de macOS está aprobada | appstore-approved-MAC_OS-1.1"_s,
                     u"warn | La versión 1.0 espera la información de cifrado | -"_s,
                     u"bad | Apple no ha podido procesar la build 2.0 (45) | appstore-build-failed-2.0 (45)"_s,
                     u"bad | El lanzamiento 1.9 está detenido en producción | play-halted-Producción-1.9"_s,
                     u"bad | El lanzamiento 2.1 está detenido en prueba abierta | play-halted-Prueba abierta-2.1"_s,
                     u"info | 2.0 se está publicando por partes | -"_s,
                     u"bad | Supabase tiene servicios con problemas | -"_s,
                     u"bad | Seguridad: 1 fallo grave en la base de datos | supabase-security-abcd-1"_s,
                     u"bad | Las comprobaciones fallan en el último commit | github-checks-failed-sha0"_s,
                     u"warn | 5 commits desde el release v1.0 | -"_s,
                     u"warn | El PR #12 lleva 9 días abierto | -"_s,
                     u"info | El PR #12 no cita ninguna spec | -"_s,
                 }));
        // Only alerts with a service and an event become notifications.
        for (const ProductionAlert &alert : alerts)
            QCOMPARE(alert.service.has_value() && alert.event.has_value(), alert.event.has_value());

        const ProductionAlert &vercel = alerts[0];
        QCOMPARE(vercel.detail, u"Nuevo pago"_s);
        QCOMPARE(vercel.link, QUrl(u"https://vercel.com/ana/web/dpl_9"_s));
        QCOMPARE(vercel.service, Service(Service::vercel));
        // Version, build number in brackets, then the commit message after a dot.
        QCOMPARE(alerts[1].detail, u"1.4.0 (28) · Sube la versión"_s);
        QCOMPARE(alerts[1].link, QUrl(u"https://expo.dev/accounts/ana/projects/tienda/builds/b-ios"_s));
        QCOMPARE(alerts[3].detail, u"1.4.0 (27)"_s); // no commit message: shorter
        QCOMPARE(alerts[4].link, QUrl(u"https://appstoreconnect.apple.com/apps/123/distribution"_s));
        // The rollout fraction 0.25 is shown as a whole percentage.
        QCOMPARE(alerts[10].detail, u"Al 25 % de usuarios. Súbelo al 100 % cuando veas que va bien."_s);
        // The service name "auth" gets a capital letter for display.
        QCOMPARE(alerts[11].detail, u"Auth"_s);
        QCOMPARE(alerts[12].detail, u"RLS desactivado · Función insegura"_s);
        QCOMPARE(alerts[12].link, QUrl(u"https://supabase.com/dashboard/project/abcd/advisors/security"_s));
        // The failing check's name comes first, then the message of the newest commit.
        QCOMPARE(alerts[13].detail, u"test · Arregla el pago"_s);
        QCOMPARE(alerts[13].link, QUrl(u"https://github.com/octo/app/runs/1"_s));
        QCOMPARE(alerts[15].link, QUrl(u"https://github.com/octo/app/pull/12"_s));
    }

    void aServiceOnlyGetsItsOwnSection()
    {
        QCOMPARE(lines(alertsOf(everything(), {spec(1)}, Service::vercel)),
                 QStringList{u"bad | El último despliegue de la web ha fallado | vercel-failed-dpl_9"_s});
        // These services have no section in the alerts, so asking for one gives an empty list even
        // from a full snapshot.
        for (const Service service : {Service::figma, Service::posthog, Service::stripe})
            QVERIFY(alertsOf(everything(), {}, service).isEmpty());
    }

    void errorTextsAloneGiveNoAlert()
    {
        // Each section is left unset, with just its error text filled in. A failed fetch is
        // therefore not reported as a production problem.
        ProductionSnapshot snapshot;
        snapshot.gitHubError = u"Sin conexión."_s;
        snapshot.vercelError = snapshot.expoError = snapshot.supabaseError = snapshot.appStoreError = snapshot.playError
            = u"Sin conexión."_s;
        QVERIFY(alertsOf(snapshot).isEmpty());
    }

    void onlyTheNewestDeploymentAndBuildCount()
    {
        ProductionSnapshot snapshot = everything();
        // After the swap the ready deployment is first, so the failure behind it no longer counts.
        std::swap(snapshot.vercel->deployments[0], snapshot.vercel->deployments[1]);
        QVERIFY(alertsOf(snapshot, {}, Service::vercel).isEmpty());
        // A newer successful iOS build clears iOS; Android still fails.
        snapshot.expo->builds.append(ExpoBuild{u"b-ios-new"_s, u"IOS"_s, u"FINISHED"_s, u"1.5.0"_s, u"29"_s,
                                               std::nullopt, std::nullopt, now, std::nullopt, std::nullopt});
        // The failed iOS submission has an alert of its own in the full snapshot, so it is removed
        // to leave only the builds in the result. The new iOS build was appended last, so it has
        // to be found by its date and not by its position.
        snapshot.expo->submissions.clear();
        QCOMPARE(lines(alertsOf(snapshot, {}, Service::expo)),
                 QStringList{u"bad | La última build de Android ha fallado | expo-build-failed-b-and"_s});
    }

    void aServiceLinkOpensOnlyAsHttps()
    {
        ProductionSnapshot snapshot = everything();
        // Only the link is dropped; the alert itself has to remain, or first() would have nothing
        // to return. The changed check is the failing one, whose alert leads the GitHub section.
        snapshot.vercel->deployments[0].inspectorUrl = u"file:///etc/passwd"_s;
        snapshot.gitHub->checks[0].htmlUrl = u"javascript:alert(1)"_s;
        QCOMPARE(alertsOf(snapshot, {}, Service::vercel).first().link, std::nullopt);
        QCOMPARE(alertsOf(snapshot, {}, Service::github).first().link, std::nullopt);
    }

    void aPlayAppWithoutProductionIsNotPublished()
    {
        ProductionSnapshot snapshot;
        GooglePlayState play;
        // A completed release on the internal track is not enough: what decides is that there is
        // no production track.
        play.tracks = {GooglePlayTrack{u"internal"_s, {GooglePlayRelease{u"0.9"_s, {}, u"completed"_s, {}}}}};
        snapshot.play = play;
        QCOMPARE(lines(alertsOf(snapshot)), QStringList{u"warn | La app aún no está publicada en producción | -"_s});
        QCOMPARE(alertsOf(snapshot).first().link, QUrl(u"https://play.google.com/console/developers/app-list"_s));
    }

    void aPausedProjectSaysSoBeforeItsServices()
    {
        ProductionSnapshot snapshot = everything();
        snapshot.supabase->project.status = u"PAUSED"_s;
        const QList<ProductionAlert> alerts = alertsOf(snapshot, {}, Service::supabase);
        QCOMPARE(alerts.first().title, u"El proyecto de Supabase está en pausa"_s);
        QCOMPARE(alerts.first().detail, u"tienda-db: la app no puede usar la base de datos hasta reanudarlo."_s);
        QCOMPARE(alerts.first().link, QUrl(u"https://supabase.com/dashboard/project/abcd"_s));
        // The full snapshot already gives two Supabase alerts, for services and for security.
        // Staying at two with the pause in first place means the pause doesn't add a third.
        QCOMPARE(alerts.size(), 2);
    }

    // Errors hide warnings in the count, so one error and four warnings read as one serious
    // failure and not five findings. The event carries the count, so going from one error to two
    // gives a new event, while warnings alone have none.
    void securityIsCountedByItsWorstFindings_data()
    {
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<QString>("line");
        QTest::newRow("1 error, 4 warnings")
            << 1 << 4 << u"bad | Seguridad: 1 fallo grave en la base de datos | supabase-security-abcd-1"_s;
        QTest::newRow("2 errors")
            << 2 << 0 << u"bad | Seguridad: 2 fallos graves en la base de datos | supabase-security-abcd-2"_s;
        QTest::newRow("1 warning") << 0 << 1 << u"warn | Seguridad: 1 aviso en la base de datos | -"_s;
        QTest::newRow("3 warnings") << 0 << 3 << u"warn | Seguridad: 3 avisos en la base de datos | -"_s;
    }

    void securityIsCountedByItsWorstFindings()
    {
        QFETCH(int, errors);
        QFETCH(int, warnings);
        QFETCH(QString, line);
        ProductionSnapshot snapshot;
        SupabaseState supabase;
        supabase.project = SupabaseProject{u"abcd"_s, u"db"_s, std::nullopt, u"ACTIVE_HEALTHY"_s};
        for (int i = 0; i < errors; ++i)
            supabase.security.append(lint(u"Sin RLS"_s, u"ERROR"_s));
        // The titles alternate between two values to create repeats. Three warnings give "Aviso
        // 0", "Aviso 1", "Aviso 0", and one error with four warnings leaves exactly three
        // different titles.
        for (int i = 0; i < warnings; ++i)
            supabase.security.append(lint(u"Aviso %1"_s.arg(i % 2), u"WARN"_s));
        snapshot.supabase = supabase;
        const QList<ProductionAlert> alerts = alertsOf(snapshot);
        QCOMPARE(lines(alerts), QStringList{line});
        // Each title once, three at most.
        QVERIFY(alerts.first().detail.split(u" · "_s).size() <= 3);
        // removeDuplicates returns how many entries it removed, so zero means no title was
        // repeated.
        QCOMPARE(alerts.first().detail.split(u" · "_s).removeDuplicates(), 0);
        QCOMPARE(alerts.first().service, Service(Service::supabase));
    }

    void aReleaseIsOverdueFromFiveNewerCommits_data()
    {
        QTest::addColumn<int>("newer");
        QTest::addColumn<int>("undated");
        QTest::addColumn<QString>("title");
        QTest::newRow("4 newer") << 4 << 0 << QString();
        // Seven commits in total, but the three undated ones can't be shown to be later than the
        // release. Counting them would pass the limit of five.
        QTest::newRow("4 newer, 3 undated") << 4 << 3 << QString();
        QTest::newRow("5 newer") << 5 << 0 << u"5 commits desde el release v1.0"_s;
        // From 15 the text says "15 o más", a minimum instead of an exact count.
        QTest::newRow("all 15 newer") << 15 << 0 << u"15 o más commits desde el release v1.0"_s;
    }

    void aReleaseIsOverdueFromFiveNewerCommits()
    {
        QFETCH(int, newer);
        QFETCH(int, undated);
        QFETCH(QString, title);
        const QDateTime published = now.addDays(-3);
        GitHubState gitHub;
        // The first of these is just one second later than the release, which is already enough to
        // count as newer.
        for (int i = 0; i < newer; ++i)
            gitHub.commits.append(commit(u"n%1"_s.arg(i), published.addSecs(i + 1)));
        for (int i = 0; i < undated; ++i)
            gitHub.commits.append(commit(u"u%1"_s.arg(i), std::nullopt));
        // In the rows with four newer commits, counting this one would reach five and raise the
        // alert.
        gitHub.commits.append(commit(u"at"_s, published)); // not later
        gitHub.latestRelease = release(u"v1.0"_s, published);
        QStringList titles;
        for (const ProductionAlert &alert : alertsOf(withGitHub(gitHub)))
            titles.append(alert.title);
        // An empty title means that no alert of any kind is expected, so the snapshot must not
        // trigger another GitHub alert by accident.
        QCOMPARE(titles, title.isEmpty() ? QStringList() : QStringList{title});
    }

    void aPullRequestWaitsFromSevenDays_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<std::optional<bool>>("draft");
        QTest::addColumn<QString>("title");
        // Seven days are 7 × 86400 = 604800 seconds. One second more raises the alert and the text
        // still shows whole days; the exact limit in the next row doesn't. An unset draft flag
        // counts as not a draft.
        QTest::newRow("7 days and 1 s") << qint64(604801) << std::optional<bool>()
                                        << u"El PR #4 lleva 7 días abierto"_s;
        QTest::newRow("exactly 7 days") << qint64(604800) << std::optional<bool>() << QString();
        QTest::newRow("30 days, not a draft")
            << qint64(30 * 86400) << std::optional<bool>(false) << u"El PR #4 lleva 30 días abierto"_s;
        QTest::newRow("30 days, draft") << qint64(30 * 86400) << std::optional<bool>(true) << QString();
    }

    void aPullRequestWaitsFromSevenDays()
    {
        QFETCH(qint64, age);
        QFETCH(std::optional<bool>, draft);
        QFETCH(QString, title);
        GitHubState gitHub;
        // The title cites S-1 and the test passes that page, which keeps the missing spec advice
        // out of the titles compared below.
        GitHubPull waiting = pull(4, u"S-1 Pago"_s, now.addSecs(-age));
        waiting.draft = draft;
        gitHub.openPulls = {waiting};
        QStringList titles;
        for (const ProductionAlert &alert : alertsOf(withGitHub(gitHub), {spec(1)}))
            titles.append(alert.title);
        QCOMPARE(titles, title.isEmpty() ? QStringList() : QStringList{title});
    }

    void aPullRequestWithoutDateOrPageIsOnlyAdvised()
    {
        GitHubState gitHub;
        // Without a creation date there is no age to measure, so the waiting alert can't apply,
        // but the missing spec is still advised.
        GitHubPull undated = pull(5, u"Pago"_s, std::nullopt);
        // Twenty days old and without a code, so it would raise both alerts if it were not a
        // draft.
        GitHubPull draft = pull(6, u"Borrador"_s, now.addDays(-20));
        draft.draft = true;
        gitHub.openPulls = {undated, draft};
        QCOMPARE(lines(alertsOf(withGitHub(gitHub))), QStringList{u"info | El PR #5 no cita ninguna spec | -"_s});
    }

    // The code may sit in the title, the body or the branch, in upper or lower case. The number
    // has to match whole: S-12 must not count as a citation of page 120, even though it is a
    // prefix of S-120.
    void aPullRequestCitesItsPagesByExactCode_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<bool>("cites");
        QTest::newRow("branch S-12, page S-12")
            << u"Pago"_s << QString() << u"feat/S-12-pago"_s << QList<int>{12} << true;
        QTest::newRow("branch S-12, page S-120 only")
            << u"Pago"_s << QString() << u"feat/S-12-pago"_s << QList<int>{120} << false;
        QTest::newRow("body, lower case") << u"Pago"_s << u"Cierra s-3"_s << u"main"_s << QList<int>{3} << true;
        QTest::newRow("title") << u"S-7: login"_s << QString() << u"main"_s << QList<int>{7} << true;
        QTest::newRow("no code") << u"Pago"_s << u"Arregla"_s << u"main"_s << QList<int>{1} << false;
    }

    void aPullRequestCitesItsPagesByExactCode()
    {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, branch);
        QFETCH(QList<int>, pages);
        QFETCH(bool, cites);
        GitHubState gitHub;
        // Dated now, so no waiting alert can appear and an empty result means just that a page was
        // cited.
        GitHubPull each = pull(9, title, now, branch);
        // An empty row leaves the body unset, so the title and branch are also tried without one.
        if (!body.isEmpty())
            each.body = body;
        gitHub.openPulls = {each};
        QList<PageSummary> summaries;
        for (int number : pages)
            summaries.append(spec(number));
        QCOMPARE(alertsOf(withGitHub(gitHub), summaries).isEmpty(), cites);
    }

    void citedPagesComeInNumberOrder()
    {
        PageSummary unnumbered = spec(0);
        // A page without a number has no code to cite, so it must be skipped without upsetting the
        // order of the others.
        unnumbered.number.reset();
        const QList<PageSummary> pages{spec(3), unnumbered, spec(1), spec(2)};
        // The text names S-3 before S-1 and the pages are given out of order, yet the result goes
        // by number. Page 2 is left out because the text doesn't name it.
        QCOMPARE(test::titles(ProductionState::citedPages(u"S-3 y luego S-1, no S-30"_s, pages)),
                 (QStringList{u"Spec 1"_s, u"Spec 3"_s}));
        // A prefix with no digits cites nothing, not even the page without a number.
        QVERIFY(ProductionState::citedPages(u"S-"_s, pages).isEmpty());
    }
};

TAVORN_TEST_MAIN(ProductionAlertsTest)
#include "tst_productionalerts.moc"
