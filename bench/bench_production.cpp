// What the production views compute from one snapshot of a product linked to
// the six production services, with 60 open pull requests and about 200
// events in its history (commits, deployments, builds, submissions,
// updates, versions, migrations): the sidebar's status lines, the alerts
// against 200 pages, and the production screen's whole view model of each
// service for a selected product holding those pages. Medians of repeated
// runs; the aim is 2 ms for a view's whole model.
#include "StateFixture.h"
#include "platform/UserDefaults.h"
#include "services/production/ProductionScreenModel.h"
#include "services/production/ProductionState.h"
#include "services/production/SidebarProductionLines.h"
#include "support/Figures.h"

#include <QApplication>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tavorn;

using tavorn::bench::medianMs;
using tavorn::bench::print;

namespace {

constexpr int runs = 201;
// Every date in the sample data is an offset from this fixed instant, and the same instant is
// given to the code being timed, so ages do not change with the day of the run.
const QDateTime now = QDateTime::fromMSecsSinceEpoch(1716206400000LL, Qt::UTC);

// Commits, pull requests and the branch names carry page codes such as S-12, so the code under
// test has references to look for in realistic text.
GitHubState gitHub()
{
    GitHubState state;
    state.repo = u"octo/tienda"_s;
    for (int i = 0; i < 15; ++i) {
        GitHubCommit commit;
        // The index in hexadecimal, padded with zeros to the 40 digits of a full SHA-1: commit 10
        // is 39 zeros and an "a".
        commit.sha = u"%1"_s.arg(i, 40, 16, QChar(u'0'));
        commit.htmlUrl = u"https://github.com/octo/tienda/commit/"_s + commit.sha;
        // A subject line, a blank line and a body, as git messages are laid out, so a reader that
        // wants only the subject has something to cut.
        commit.message = u"S-%1: cambia el pago\n\ncon detalle"_s.arg(i);
        commit.hasGitAuthor = true;
        commit.gitAuthorDate = now.addSecs(-3600 * i);
        state.commits.append(commit);
    }
    for (int i = 0; i < 60; ++i) {
        GitHubPull pull;
        pull.number = 100 + i;
        pull.title = u"Pago con tarjeta, parte %1"_s.arg(i);
        // Pull request 20 names S-60 and D-20 here and S-20 in its branch, so one pull request can
        // point to several pages. The highest number, S-177 from the last one, stays within the 0
        // to 199 that the sample pages use.
        pull.body = u"Cierra S-%1 y toca D-%2"_s.arg(i * 3).arg(i);
        pull.htmlUrl = u"https://github.com/octo/tienda/pull/%1"_s.arg(pull.number);
        pull.headRef = u"feat/S-%1-pago"_s.arg(i);
        pull.createdAt = now.addDays(-i);
        state.openPulls.append(pull);
    }
    GitHubRelease release;
    release.id = 1;
    release.tagName = u"v2.3.0"_s;
    release.publishedAt = now.addDays(-1);
    release.htmlUrl = u"https://github.com/octo/tienda/releases/v2.3.0"_s;
    state.latestRelease = release;
    // One failure among twelve, and not the first, so a summary of the checks has to look past the
    // successes.
    for (int i = 0; i < 12; ++i)
        state.checks.append({u"check %1"_s.arg(i), u"completed"_s, i == 3 ? u"failure"_s : u"success"_s, std::nullopt});
    return state;
}

// Fills in all six services. The dated history adds up to 200 entries: 15 commits, 40 deployments,
// 60 Expo builds, 20 submissions, 20 updates, 20 store versions, 15 store builds and 10
// migrations. Changing a loop's count changes what the printed figures measure.
ProductionSnapshot snapshot()
{
    ProductionSnapshot snapshot;
    snapshot.fetchedAt = now;
    snapshot.gitHub = gitHub();

    VercelState vercel{u"tienda-web"_s, {}};
    for (int i = 0; i < 40; ++i) {
        VercelDeployment deployment;
        deployment.uid = u"dpl_%1"_s.arg(i);
        deployment.created = double(now.addSecs(-1800 * i).toMSecsSinceEpoch());
        // Deployments 0, 7, 14 and so on to 35 failed, six of the 40. The newest is one of them,
        // so the latest state is an error with a good deployment just behind it.
        deployment.state = i % 7 == 0 ? u"ERROR"_s : u"READY"_s;
        deployment.inspectorUrl = u"https://vercel.com/octo/tienda/"_s + deployment.uid;
        vercel.deployments.append(deployment);
    }
    snapshot.vercel = vercel;

    ExpoState expo;
    expo.app = u"@octo/tienda"_s;
    for (int i = 0; i < 60; ++i) {
        // Failures fall on every fifth build and platforms alternate, so both platforms have some:
        // build 0 is Android, build 5 iOS. The second time is never before the first: build 3 has
        // 15,000 and 12,000 seconds before now, 3,000 seconds apart.
        expo.builds.append(ExpoBuild{u"b%1"_s.arg(i), i % 2 ? u"IOS"_s : u"ANDROID"_s,
                                     i % 5 ? u"FINISHED"_s : u"ERRORED"_s, u"2.%1.0"_s.arg(i), QString::number(i),
                                     u"production"_s, u"STORE"_s, now.addSecs(-5000 * i), now.addSecs(-4000 * i),
                                     u"Arregla el pago"_s});
    }
    for (int i = 0; i < 20; ++i) {
        // Submission i repeats the platform, version and number of build i above, so each one can
        // be matched to a build.
        expo.submissions.append(ExpoSubmission{u"s%1"_s.arg(i), i % 2 ? u"IOS"_s : u"ANDROID"_s, u"FINISHED"_s,
                                               now.addSecs(-7000 * i), now.addSecs(-6000 * i),
                                               ExpoSubmission::Built{u"2.%1.0"_s.arg(i), QString::number(i)}});
        // Updates share a group in pairs, u0 and u1 in g0, u2 and u3 in g1, which makes ten groups
        // out of twenty updates.
        expo.updates.append(ExpoUpdate{u"u%1"_s.arg(i), u"OTA %1"_s.arg(i), now.addSecs(-3000 * i), u"ios"_s,
                                       u"g%1"_s.arg(i / 2), u"production"_s, u"1.0"_s});
    }
    snapshot.expo = expo;

    AppStoreState store;
    store.appID = u"1234567890"_s;
    store.app = u"Tienda"_s;
    const QStringList platforms{u"IOS"_s, u"MAC_OS"_s};
    for (int i = 0; i < 20; ++i) {
        // The two versions in review are the newest of each platform, since the platforms
        // alternate. Version numbers fall from 2.20 to 2.1 as the dates go back.
        store.versions.append(AppStoreVersion{u"v%1"_s.arg(i), u"2.%1"_s.arg(20 - i), platforms[i % 2],
                                              i < 2 ? u"IN_REVIEW"_s : u"READY_FOR_SALE"_s, now.addDays(-i)});
    }
    for (int i = 0; i < 15; ++i) {
        // The last field is true for the four oldest builds, 11 to 14, and false for the rest.
        store.builds.append(AppStoreBuild{u"ab%1"_s.arg(i), QString::number(90 - i), u"2.%1"_s.arg(20 - i), u"IOS"_s,
                                          now.addDays(-i), u"VALID"_s, i > 10});
    }
    snapshot.appStore = store;

    GooglePlayState play;
    play.package = u"com.octo.tienda"_s;
    // Each track holds a release at a quarter of its rollout beside a completed one that has no
    // fraction, so both cases come up four times.
    for (const QString &track : {u"production"_s, u"beta"_s, u"alpha"_s, u"internal"_s}) {
        play.tracks.append(GooglePlayTrack{track,
                                           {GooglePlayRelease{u"2.3.0"_s, QStringList{u"230"_s}, u"inProgress"_s, 0.25},
                                            GooglePlayRelease{u"2.2.0"_s, QStringList{u"220"_s}, u"completed"_s, {}}}});
    }
    snapshot.play = play;

    SupabaseState supabase;
    supabase.project = SupabaseProject{u"abcdefghijklmnopqrst"_s, u"tienda-db"_s, u"eu-west-1"_s, u"ACTIVE_HEALTHY"_s};
    for (const QString &name : {u"auth"_s, u"db"_s, u"rest"_s, u"storage"_s, u"realtime"_s})
        supabase.services.append(SupabaseServiceHealth{name, u"ACTIVE_HEALTHY"_s, true});
    // The two digits run from 20 down to 11, so the versions are in descending order.
    for (int i = 0; i < 10; ++i)
        supabase.migrations.append(
            SupabaseMigration{u"202405%1120000"_s.arg(20 - i, 2, 10, QChar(u'0')), u"cambio_%1"_s.arg(i)});
    // Four titles, each used twice, and "Aviso 0" and "Aviso 1" appear once as an error and once
    // as a warning, so anything that groups by title meets mixed levels.
    for (int i = 0; i < 8; ++i)
        supabase.security.append(SupabaseLint{u"lint"_s, u"Aviso %1"_s.arg(i % 4), i < 2 ? u"ERROR"_s : u"WARN"_s,
                                              u"Detalle `x`"_s, std::nullopt});
    snapshot.supabase = supabase;
    return snapshot;
}

// The product for the calls that take plain values. Its links name the same repository, apps,
// package and database project as the snapshot. It is never put in a store; screenModels() links a
// product of its own.
Product product()
{
    Product product;
    product.id = QUuid::createUuid();
    product.name = u"Tienda"_s;
    product.githubRepo = u"octo/tienda"_s;
    product.vercelProjectID = u"prj_1"_s;
    product.vercelProjectName = u"tienda-web"_s;
    product.expoAppID = u"app"_s;
    product.expoAppName = u"@octo/tienda"_s;
    product.appStoreAppID = u"1234567890"_s;
    product.appStoreAppName = u"Tienda"_s;
    product.playPackage = u"com.octo.tienda"_s;
    product.supabaseProjectRef = u"abcdefghijklmnopqrst"_s;
    product.supabaseProjectName = u"tienda-db"_s;
    return product;
}

// Every fourth page is a decision and the others are specs, 50 and 150. The numbers run from 0 to
// 199 across both kinds, so a number is used only once.
QList<PageSummary> pages()
{
    QList<PageSummary> pages;
    for (int i = 0; i < 200; ++i) {
        PageSummary page;
        page.id = QUuid::createUuid();
        page.kind = i % 4 ? PageKind::spec : PageKind::decision;
        page.number = i;
        page.title = u"Página %1"_s.arg(i);
        pages.append(page);
    }
    return pages;
}

// ProductionScreenModel::of for each production service's screen, and for
// all six one after another.
qsizetype screenModels(const ProductionSnapshot &picture)
{
    test::StateFixture f;
    // Set before any page is added, so the state's clock agrees with the snapshot's dates.
    f.clock.setNow(now);
    Product product = f.openWithProduct(u"Tienda"_s);
    product.githubRepo = u"octo/tienda"_s;
    product.vercelProjectID = u"prj_1"_s;
    product.expoAppID = u"app_1"_s;
    product.appStoreAppID = u"1234567890"_s;
    product.playPackage = u"com.octo.tienda"_s;
    product.supabaseProjectRef = u"abcdefghijklmnopqrst"_s;
    // The links were set on a local copy, so the store has to be given the product again before
    // the models are built.
    f.state.store()->setProducts({product});
    for (int i = 0; i < 200; ++i) {
        LocalPage page = f.addPage(product.id, i % 4 ? PageKind::spec : PageKind::decision, u"Página %1"_s.arg(i));
        page.number = i;
        // The page is a copy too: its number reaches the store only through this put.
        f.state.store()->put(page);
    }
    // Keyed by the id of the fixture's own product, under which the state looks up its snapshot.
    ProductionState::SnapshotByProduct all;
    all.insert(product.id, picture);
    f.state.production().setProduction(all);

    const QList<Service> services{Service::github,   Service::vercel,     Service::expo,
                                  Service::appstore, Service::googleplay, Service::supabase};
    // Sizes of the results are added up and returned, which keeps the compiler from dropping the
    // timed calls as unused.
    qsizetype sink = 0;
    for (const Service service : services) {
        print(u"production screen model "_s + service.id(),
              medianMs(runs, [&] { sink += ProductionScreenModel::of(f.state, service).tiles.size(); }), "ms", {2});
    }
    // One sample here is all six models in a row, so this figure is to be set against the sum of
    // the six above.
    print(u"production screen models, six services"_s,
          medianMs(runs,
                   [&] {
                       for (const Service service : services)
                           sink += ProductionScreenModel::of(f.state, service).lower.history.size();
                   }),
          "ms");
    return sink;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    // Settings live in a temporary folder, so the run neither reads nor changes the user's own.
    // The folder is declared first and therefore outlives them.
    UserDefaults defaults(folder.path() + u"/settings.json"_s);
    const ProductionSnapshot picture = snapshot();
    // The optional is built once here, so copying the snapshot into it is not part of the timed
    // calls.
    const std::optional<ProductionSnapshot> optionalPicture = picture;
    const Product linked = product();
    const QList<PageSummary> summaries = pages();

    qsizetype sink = 0;
    print(u"sidebar lines"_s,
          medianMs(
              runs,
              [&] { sink += SidebarProductionLines::lines(linked, optionalPicture, std::nullopt, defaults).size(); }),
          "ms");
    print(u"production alerts"_s,
          medianMs(runs,
                   [&] { sink += ProductionState::productionAlerts(picture, std::nullopt, summaries, now).size(); }),
          "ms");
    sink += screenModels(picture);
    // A sum of zero means that no call produced a line, alert, tile or history entry; the run then
    // fails, as its times would be those of empty work.
    return sink > 0 ? 0 : 1;
}
