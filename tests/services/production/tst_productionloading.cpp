// Loading a product's production snapshot from tavorn-services: reuse
// windows on the manual clock, one load at a time, where the snapshot goes,
// and what a failed or refused read leaves behind.
#include "BackendFixture.h"
#include "BlockingWait.h"
#include "ReleaseServices.h"
#include "StateFixture.h"
#include "TavornTest.h"

#include "GitHubStub.h"
#include "github/GitHubFeature.h"
#include "services/connections/ConnectionsState.h"
#include "services/connections/ReleaseWatchRow.h"
#include "services/production/ProductionScreenModel.h"
#include "services/production/ProductionState.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tavorn;
using namespace tavorn::servicestubs;
using test::blockingWait;

namespace {

const QString gitHubToken = u"gho_good"_s;
const QString vercelToken = u"vc_good"_s;

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Holds one commit, one release, one open pull request and one failed check run, so a test can
// tell from a single value which list arrived. The check runs are keyed by the commit's sha. If
// abc123 changes in one place it must change in the other, or the checks come back empty.
QJsonObject repo(const QString &fullName, bool isPrivate = false)
{
    const QJsonArray commits{
        QJsonObject{
            {u"sha"_s, u"abc123"_s},
            {u"html_url"_s, u"https://github.com/"_s + fullName + u"/commit/abc123"_s},
            {u"commit"_s,
             QJsonObject{{u"message"_s, u"Pago con tarjeta\n\nDetalle"_s},
                         {u"author"_s, QJsonObject{{u"name"_s, u"Ana"_s}, {u"date"_s, u"2024-05-01T09:00:00Z"_s}}}}}},
    };
    const QJsonArray releases{
        QJsonObject{{u"id"_s, 2},
                    {u"tag_name"_s, u"v1.1"_s},
                    {u"draft"_s, false},
                    {u"prerelease"_s, false},
                    {u"published_at"_s, u"2024-04-30T09:00:00Z"_s},
                    {u"html_url"_s, u"https://github.com/"_s + fullName + u"/releases/v1.1"_s}},
    };
    const QJsonArray pulls{
        QJsonObject{{u"number"_s, 3},
                    {u"title"_s, u"S-1 login"_s},
                    {u"html_url"_s, u"https://github.com/"_s + fullName + u"/pull/3"_s},
                    {u"state"_s, u"open"_s},
                    {u"head"_s, QJsonObject{{u"ref"_s, u"feat/login"_s}}},
                    {u"labels"_s, QJsonArray()},
                    {u"created_at"_s, u"2024-04-29T09:00:00Z"_s}},
    };
    const QJsonObject checks{
        {u"abc123"_s,
         QJsonArray{
             QJsonObject{{u"name"_s, u"test"_s}, {u"status"_s, u"completed"_s}, {u"conclusion"_s, u"failure"_s}}}}};
    return {{u"id"_s, 1},
            {u"full_name"_s, fullName},
            {u"private"_s, isPrivate},
            {u"commits"_s, commits},
            {u"releases"_s, releases},
            {u"pulls"_s, pulls},
            {u"checks"_s, checks}};
}

QJsonObject deployments()
{
    return {
        {u"prj_1"_s,
         QJsonArray{QJsonObject{{u"uid"_s, u"dpl_2"_s}, {u"created"_s, 1714557600000.0}, {u"state"_s, u"READY"_s}}}}};
}

// One selected product on a manual clock, its services played by the
// stand-in.
struct Fixture
{
    test::StateFixture f;
    test::ReleaseServices services;
    Product product;

    Fixture()
    {
        f.state.connections().setEndpoints(services.endpoints());
        GitHubEndpoints gitHub;
        gitHub.api = gitHub.web = services.stubs.baseUrl(GitHubStub::serviceName);
        gitHub.allowLoopbackHttp = true;
        f.state.github().setEndpoints(gitHub);
        services.stubs.github().setFixture({{u"token"_s, gitHubToken}, {u"repos"_s, QJsonArray{repo(u"octo/app"_s)}}});
        services.stub<VercelStub>().setFixture(
            {{u"token"_s, vercelToken}, {u"username"_s, u"ana"_s}, {u"deployments"_s, deployments()}});
        product = f.openWithProduct();
    }

    ProductionState &production() { return f.state.production(); }
    ConnectionsState &connections() { return f.state.connections(); }

    // The store hands out a copy of its list, so the change is made on that copy and the whole
    // list is written back. If no product has the fixture's id, the list goes back as it was.
    void link(const std::function<void(Product &)> &change)
    {
        QList<Product> products = f.state.store()->products();
        for (Product &each : products) {
            if (each.id == product.id)
                change(each);
        }
        f.state.store()->setProducts(products);
        // The fixture's own copy is refreshed because tests pass it on, for example to
        // reuseSeconds, which depends on the linked repository. This takes the selected product,
        // so link must be called while the fixture's product is still the selected one.
        product = *f.state.selectedProduct();
    }
    void linkGitHub(const QString &repo = u"octo/app"_s)
    {
        link([repo](Product &p) { p.githubRepo = repo; });
    }
    void linkVercel()
    {
        link([](Product &p) { p.vercelProjectID = u"prj_1"_s; });
    }
    void connectGitHub(const QString &token = gitHubToken)
    {
        f.keychain.save(json({{u"token"_s, token}, {u"login"_s, u"octo"_s}}), u"github"_s);
        connections().loadGitHub();
    }
    // Hands the token straight to the state, without a login. The test that also checks the login
    // goes through the keychain instead.
    void connectVercel() { connections().setVercelToken(vercelToken); }

    // Returns once the load has finished. A test that has to act while a load is running calls
    // loadProduction itself and keeps the future.
    void load(bool force = false) { blockingWait(production().loadProduction(force)); }
    // With nothing stored for the product this gives a default snapshot, so a missing read shows
    // as empty fields and not as a crash.
    ProductionSnapshot snapshot() const { return f.state.production().production().value(product.id); }
    qsizetype reads(const QString &service) const { return services.requests(service); }
};

} // namespace

class ProductionLoadingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSnapshotHoldsEveryLinkedService()
    {
        Fixture x;
        x.linkGitHub();
        x.linkVercel();
        x.connectGitHub();
        x.connectVercel();
        // The manual clock stands still during the load, so fetchedAt can be compared for equality
        // and needs no tolerance.
        const QDateTime started = x.f.clock.now();
        x.load();
        const ProductionSnapshot snapshot = x.snapshot();
        QCOMPARE(snapshot.fetchedAt, started);
        QVERIFY(snapshot.gitHub && !snapshot.gitHubError);
        QCOMPARE(snapshot.gitHub->repo, u"octo/app"_s);
        QCOMPARE(snapshot.gitHub->commits.size(), 1);
        QCOMPARE(snapshot.gitHub->openPulls.first().number, 3);
        QCOMPARE(snapshot.gitHub->latestRelease->tagName, u"v1.1"_s);
        QCOMPARE(snapshot.gitHub->checks.first().name, u"test"_s);
        QVERIFY(snapshot.vercel && !snapshot.vercelError);
        QCOMPARE(snapshot.vercel->project, u"prj_1"_s); // no stored name: the id
        QCOMPARE(snapshot.vercel->live()->uid, u"dpl_2"_s);
        // Not linked: neither state nor text.
        QVERIFY(!snapshot.expo && !snapshot.expoError && !snapshot.play && !snapshot.playError);
        QVERIFY(!x.production().productionLoading());
    }

    void aLinkWithoutCredentialSaysWhatIsMissingWithoutARequest()
    {
        Fixture x;
        // GitHub is left out on purpose: a public repository is read without a token, so a link to
        // it would send requests and spoil the count at the end.
        x.link([](Product &p) {
            p.vercelProjectID = u"prj_1"_s;
            p.expoAppID = u"app"_s;
            p.supabaseProjectRef = u"abcdefghijklmnopqrst"_s;
            p.appStoreAppID = u"123"_s;
            p.playPackage = u"com.ana.app"_s;
        });
        x.load();
        const ProductionSnapshot snapshot = x.snapshot();
        QCOMPARE(snapshot.vercelError, u"Conecta tu cuenta de Vercel en este ordenador para ver los despliegues."_s);
        QCOMPARE(snapshot.expoError, u"Conecta tu cuenta de Expo en este ordenador para ver las builds."_s);
        QCOMPARE(snapshot.supabaseError, u"Conecta tu cuenta de Supabase en este ordenador para ver el proyecto."_s);
        QVERIFY(snapshot.appStoreError && snapshot.playError);
        QVERIFY(!snapshot.vercel && !snapshot.expo && !snapshot.supabase && !snapshot.appStore && !snapshot.play);
        QVERIFY(!snapshot.gitHub && !snapshot.gitHubError);
        // The empty log shows that a missing credential is noticed before anything is sent, not
        // learned from a refusal.
        QCOMPARE(x.services.stubs.requestLog().entries().size(), 0);
    }

    // Rows sit one second either side of each limit. A snapshot is reused while its age is below
    // the limit and read again when it equals it: 119 s reuses, 120 s reads. A linked repository
    // without a token stretches the limit to 360 s. The rows without a repository show that a
    // missing token alone does not.
    void anUnforcedLoadReusesAYoungSnapshot_data()
    {
        QTest::addColumn<bool>("repo");
        QTest::addColumn<bool>("token");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("reads");
        QTest::newRow("token, 119 s") << true << true << 119 << false << false;
        QTest::newRow("token, 120 s") << true << true << 120 << false << true;
        QTest::newRow("public repository, 359 s") << true << false << 359 << false << false;
        QTest::newRow("public repository, 360 s") << true << false << 360 << false << true;
        QTest::newRow("no repository, 119 s") << false << false << 119 << false << false;
        QTest::newRow("no repository, 120 s") << false << false << 120 << false << true;
        QTest::newRow("forced, 1 s") << true << true << 1 << true << true;
    }

    // Vercel is linked in all the rows and sends one request per load, so its request count tells
    // whether the second load read or reused.
    void anUnforcedLoadReusesAYoungSnapshot()
    {
        QFETCH(bool, repo);
        QFETCH(bool, token);
        QFETCH(int, age);
        QFETCH(bool, force);
        QFETCH(bool, reads);
        Fixture x;
        if (repo)
            x.linkGitHub();
        if (token)
            x.connectGitHub();
        x.linkVercel();
        x.connectVercel();
        x.load();
        const qsizetype before = x.reads(VercelStub::serviceName);
        QCOMPARE(before, 1);
        x.f.clock.advance(std::chrono::seconds(age));
        x.load(force);
        QCOMPARE(x.reads(VercelStub::serviceName), reads ? 2 : 1);
        // A read stamps the snapshot with the current time, while a reused one keeps the first
        // load's. With an age of 119 the clock has moved 119 s, so the expected stamp is now minus
        // 119 s.
        QCOMPARE(x.snapshot().fetchedAt, reads ? x.f.clock.now() : x.f.clock.now().addSecs(-age));
        if (repo) // read without a token too
            QVERIFY(x.snapshot().gitHub);
    }

    // A refused token is said where the service's state would be; the
    // account stays until the user replaces or removes it.
    void aRefusedTokenIsShownAndKeptWhileTheOthersLoad()
    {
        Fixture x;
        x.linkGitHub();
        x.linkVercel();
        x.connectGitHub(u"gho_revoked"_s);
        x.connectVercel();
        x.load();
        ProductionSnapshot snapshot = x.snapshot();
        QCOMPARE(snapshot.gitHubError,
                 u"GitHub ya no acepta el permiso de este ordenador. Vuelve a conectar tu cuenta."_s);
        QVERIFY(!snapshot.gitHub);
        // The refusal must not delete the stored account: both the keychain entry and the token in
        // memory are checked, since either could be dropped without the other.
        QVERIFY(x.f.keychain.load(u"github"_s));
        QCOMPARE(x.connections().gitHubToken(), u"gho_revoked"_s);
        QVERIFY(snapshot.vercel && !snapshot.vercelError);
        // The refused token still counts as a token, so the window stays at 120 s and does not
        // grow to the 360 s of a repository read without one.
        QCOMPARE(x.production().reuseSeconds(x.product), 120);
    }

    void aTokenReplacedDuringTheReadIsKept()
    {
        Fixture x;
        x.linkGitHub();
        x.linkVercel();
        x.connectGitHub(u"gho_revoked"_s);
        x.connections().setVercelToken(u"vc_revoked"_s);
        // Not awaited yet, because the tokens have to change while this load is under way with the
        // old ones.
        auto load = x.production().loadProduction(false);
        // Connected again while the refused requests are on their way.
        x.connectGitHub(gitHubToken);
        x.connections().setVercelToken(vercelToken);
        blockingWait(std::move(load));
        // The errors come from the requests sent with the old tokens and are still recorded. What
        // must not happen is that such a late refusal touches the tokens that have since taken
        // their place, which the checks below cover.
        QVERIFY(x.snapshot().gitHubError && x.snapshot().vercelError);
        QCOMPARE(x.connections().gitHubToken(), gitHubToken);
        QVERIFY(x.f.keychain.load(u"github"_s));
        QCOMPARE(x.connections().vercelToken(), vercelToken);
    }

    void aRefusedVercelTokenIsKept()
    {
        Fixture x;
        x.linkVercel();
        // Stored with a login so that the test can see the whole account survive the refusal, not
        // just its token.
        x.f.keychain.save(json({{u"token"_s, u"vc_old"_s}, {u"login"_s, u"ana"_s}}), u"vercel"_s);
        x.connections().loadVercel();
        x.load();
        QCOMPARE(x.snapshot().vercelError,
                 u"Vercel ya no acepta el permiso de este ordenador. Vuelve a conectar tu cuenta."_s);
        QCOMPARE(x.connections().vercelToken(), u"vc_old"_s);
        QCOMPARE(x.connections().vercelLogin(), u"ana"_s);
        QVERIFY(x.f.keychain.load(u"vercel"_s));
    }

    // A service that does not answer within the time limit leaves the last
    // state read, with its age, and the screen says it was not reached.
    void anUnansweredServiceKeepsWhatWasKnown()
    {
        Fixture x;
        x.linkGitHub();
        x.linkVercel();
        x.link([](Product &p) { p.vercelProjectName = u"web"_s; });
        x.connectGitHub();
        x.connectVercel();
        x.load();
        const ProductionSnapshot first = x.snapshot();
        QVERIFY(first.vercel && first.gitHub);

        // The limit only now, so that the first load, which nothing holds,
        // has all the time a loaded machine takes.
        ServiceEndpoints endpoints = x.services.endpoints();
        // This limit runs in real time. Nothing moves the manual clock while the load waits, so it
        // stays short to keep the test quick.
        endpoints.requestTimeLimit = 300ms;
        x.connections().setEndpoints(endpoints);
        // These 600 s are the ten minutes that the screen's texts name further down.
        x.f.clock.advance(600s);
        x.services.stubs.hold(VercelStub::serviceName, u"*"_s);
        x.services.stubs.hold(GitHubStub::serviceName, u"*"_s);
        x.load(true);
        const ProductionSnapshot kept = x.snapshot();
        QVERIFY(kept.vercel && kept.gitHub);
        QCOMPARE(kept.vercel->deployments, first.vercel->deployments);
        QCOMPARE(kept.gitHub->latestRelease->tagName, first.gitHub->latestRelease->tagName);
        // Running out of time is not recorded as an error text, unlike a refusal or a lost
        // connection. The screen still reports it, as the checks on its model show.
        QVERIFY(!kept.vercelError && !kept.gitHubError);
        // Two times are kept apart here: readAt stays at the last answer of that service, while
        // fetchedAt moves to the latest attempt. After this load they are 600 s apart.
        QCOMPARE(kept.readAt(Service::vercel), first.fetchedAt);
        QCOMPARE(kept.readAt(Service::github), first.fetchedAt);
        QCOMPARE(kept.fetchedAt, x.f.clock.now());

        const ProductionScreenModel screen = ProductionScreenModel::of(x.f.state, Service::vercel);
        QCOMPARE(screen.error, u"No se ha podido contactar con Vercel. Lo que ves es de hace 10 minutos."_s);
        QCOMPARE(screen.subtitle, u"web · actualizado hace 10 minutos"_s);
        QVERIFY(!screen.lower.allGood);
        QCOMPARE(screen.lower.alerts.first().title, u"No se ha podido contactar con Vercel"_s);
        // The failed check runs still ask for attention.
        QVERIFY(ProductionScreenModel::of(x.f.state, Service::github).lower.alerts.size() > 1);
        x.services.stubs.release();
    }

    // "Detener" ends a load whose services hang: the load returns at once
    // and what was known stays as it was.
    void aStoppedLoadEndsAtOnceAndKeepsWhatWasKnown()
    {
        Fixture x;
        x.linkVercel();
        x.connectVercel();
        x.load();
        const ProductionSnapshot first = x.snapshot();
        x.services.stubs.hold(VercelStub::serviceName, u"*"_s);
        // The spy has to exist before the load starts, or the signal could be emitted with nobody
        // listening.
        QSignalSpy held(&x.services.stubs, &ServiceStubs::requestHeld);
        auto load = x.production().loadProduction(true);
        QVERIFY(held.wait());
        QVERIFY(x.production().productionLoading());
        x.production().stopLoading();
        // The hold is still on, so no answer can end this load. The 2 s bound makes the test fail
        // if stopping merely leaves the load to wait.
        blockingWait(std::move(load), 2s);
        QVERIFY(!x.production().productionLoading());
        QVERIFY(x.snapshot().vercel);
        QCOMPARE(x.snapshot().vercel->deployments, first.vercel->deployments);
        QVERIFY(!x.snapshot().vercelError);
        x.services.stubs.release();
    }

    // "Buscar ahora" finding a release shows it in production at once, not
    // at the loop's next pass.
    void aReleaseTheCheckFindsShowsAtOnce()
    {
        Fixture x;
        x.linkGitHub();
        x.connectGitHub();
        x.load();
        QCOMPARE(x.snapshot().gitHub->latestRelease->tagName, u"v1.1"_s);
        QJsonObject newer = repo(u"octo/app"_s);
        QJsonArray releases = newer.value(u"releases"_s).toArray();
        // The new release is put in front because the list runs from newest to oldest.
        releases.prepend(QJsonObject{{u"id"_s, 3},
                                     {u"tag_name"_s, u"v1.2"_s},
                                     {u"draft"_s, false},
                                     {u"prerelease"_s, false},
                                     {u"published_at"_s, u"2024-05-02T09:00:00Z"_s},
                                     {u"html_url"_s, u"https://github.com/octo/app/releases/v1.2"_s}});
        newer.insert(u"releases"_s, releases);
        // This replaces the whole fixture, so the token has to be given again or the connected
        // account would be refused.
        x.services.stubs.github().setFixture({{u"token"_s, gitHubToken}, {u"repos"_s, QJsonArray{newer}}});
        ReleaseWatchRow row(x.f.state, x.product.id);
        row.findChild<QAbstractButton *>(u"releaseWatchCheck"_s)->click();
        // The clock has not moved since the first load, so the snapshot is zero seconds old and an
        // unforced load would reuse it. Seeing v1.2 therefore means that the check itself caused a
        // new read.
        QTRY_COMPARE(x.snapshot().gitHub->latestRelease->tagName, u"v1.2"_s);
    }

    void aFailedCheckReadLeavesTheRestStanding()
    {
        Fixture x;
        x.linkGitHub();
        QJsonObject fixture = x.services.stubs.github().fixture();
        // An entry under answers overrides the reply for that one path, and the rest of the
        // repository is served as usual.
        fixture.insert(u"answers"_s,
                       QJsonObject{{u"/repos/octo/app/commits/abc123/check-runs"_s, QJsonObject{{u"status"_s, 500}}}});
        x.services.stubs.github().setFixture(fixture);
        x.load();
        QVERIFY(x.snapshot().gitHub && !x.snapshot().gitHubError);
        // The failed check runs turn into an empty list with no error text. Commits, releases and
        // pull requests still count as a good read.
        QVERIFY(x.snapshot().gitHub->checks.isEmpty());
        QCOMPARE(x.snapshot().gitHub->commits.size(), 1);
    }

    void aFailedListFailsTheWholeRepositoryRead()
    {
        Fixture x;
        x.linkGitHub();
        QJsonObject fixture = x.services.stubs.github().fixture();
        // The same override as above, but on one of the three lists. Losing the releases gives up
        // the commits and pull requests too, since the snapshot then holds no GitHub state at all.
        fixture.insert(u"answers"_s, QJsonObject{{u"/repos/octo/app/releases"_s, QJsonObject{{u"status"_s, 500}}}});
        x.services.stubs.github().setFixture(fixture);
        x.load();
        QVERIFY(!x.snapshot().gitHub);
        QVERIFY(x.snapshot().gitHubError && !x.snapshot().gitHubError->isEmpty());
        // The check runs are asked for only once the three lists arrived.
        QCOMPARE(x.services.stubs.requestLog()
                     .matching(GitHubStub::serviceName, u"GET"_s, u"/repos/octo/app/commits/abc123/check-runs"_s)
                     .size(),
                 0);
    }

    void offlineEveryCredentialedReadSaysSo()
    {
        Fixture x;
        x.linkGitHub();
        x.linkVercel();
        x.link([](Product &p) { p.expoAppID = u"app"_s; });
        x.connectGitHub();
        x.connectVercel();
        // From here on connections fail. Expo is linked without an account, so its text stays
        // about the account: the missing credential is noticed before the network matters.
        x.services.stubs.stop();
        x.load();
        QCOMPARE(x.snapshot().gitHubError, u"Sin conexión."_s);
        QCOMPARE(x.snapshot().vercelError, u"Sin conexión."_s);
        QCOMPARE(x.snapshot().expoError, u"Conecta tu cuenta de Expo en este ordenador para ver las builds."_s);
        QCOMPARE(x.connections().gitHubToken(), gitHubToken);
    }

    // One load per product at a time: during it an unforced call returns at
    // once and a forced one follows it. Another product selected meanwhile is
    // read at once, not after the slow read, and each snapshot goes to its
    // own product.
    void loadsRunOnePerProductAndAnotherProductIsReadAtOnce()
    {
        Fixture x;
        x.linkVercel();
        x.connectVercel();
        x.connectGitHub();
        const Product first = x.product;
        Product second = test::StateFixture::makeProduct(u"Beta"_s);
        // The second product is linked to GitHub alone, so the hold on Vercel cannot slow it down
        // and it adds nothing to the Vercel count.
        second.githubRepo = u"octo/app"_s;
        QList<Product> products = x.f.state.store()->products();
        products.append(second);
        x.f.state.store()->setProducts(products);
        QSignalSpy loaded(&x.production(), &ProductionState::productionLoaded);
        x.services.stubs.hold(VercelStub::serviceName, u"GET /v6/deployments"_s);

        auto running = x.production().loadProduction(false);
        // Once a request is held, the first load is certain to be running, which the next calls
        // rely on.
        QTRY_COMPARE(x.services.stubs.heldCount(), 1);
        QVERIFY(x.production().productionLoading());
        // A ready future here means that the call gave up its turn, not that anything was read.
        // The request count at the end confirms it.
        QVERIFY(x.production().loadProduction(false).isReady());
        auto forced = x.production().loadProduction(true);
        QVERIFY(!forced.isReady());

        x.f.state.setSelectedProductID(second.id);
        // The flag speaks for the selected product, so it drops on switching although the first
        // product's load is still held.
        QVERIFY(!x.production().productionLoading());
        blockingWait(x.production().loadProduction(false));
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded[0][0].value<Product>().id, second.id);
        QVERIFY(x.production().production().value(second.id).gitHub);
        QVERIFY(!running.isReady());

        x.services.stubs.release();
        blockingWait(std::move(forced));
        QVERIFY(running.isReady());
        // One signal for the second product, then one for the held load and one for the forced
        // load behind it. The unforced call that returned at once adds none.
        QCOMPARE(loaded.size(), 3);
        QCOMPARE(loaded[1][0].value<Product>().id, first.id);
        QCOMPARE(loaded[2][0].value<Product>().id, first.id);
        QVERIFY(x.production().production().value(first.id).vercel);
        // One request from the held load and one from the forced load. If the forced call had
        // joined the running load, there would be one.
        QCOMPARE(x.reads(VercelStub::serviceName), 2);
    }

    void aSignOutDuringALoadKeepsNothing()
    {
        Fixture x;
        x.linkVercel();
        x.connectVercel();
        auto load = x.production().loadProduction(false);
        // Called while the load is under way. Its result must be dropped on arrival, or data from
        // the closed session would reappear in the map after the sign-out.
        x.production().forgetSession();
        blockingWait(std::move(load));
        QVERIFY(x.production().production().isEmpty());
    }

    void linkingAServiceReadsProductionAgain()
    {
        test::BackendFixture f;
        test::ReleaseServices services;
        f.state->connections().setEndpoints(services.endpoints());
        // The project offered here and the deployments share the id prj_1, so that choosing the
        // project leads to something to read.
        services.stub<VercelStub>().setFixture(
            {{u"token"_s, vercelToken},
             {u"username"_s, u"ana"_s},
             {u"projects"_s, QJsonArray{QJsonObject{{u"id"_s, u"prj_1"_s}, {u"name"_s, u"web"_s}}}},
             {u"deployments"_s, deployments()}});
        blockingWait(f.state->createProduct(u"Alfa"_s, u"alfa"_s, u"🚀"_s));
        const QUuid productID = f.store().products().last().id;
        blockingWait(f.state->selectProduct(productID));
        blockingWait(f.state->production().loadProduction(false)); // fresh, and without Vercel
        QVERIFY(!f.state->production().production().value(productID).vercel);
        blockingWait(f.state->connections().connectVercel(vercelToken));
        const QList<VercelProject> projects = blockingWait(f.state->connections().vercelProjects());
        // The snapshot taken above is still young, so an unforced load would return it without
        // Vercel. Finding Vercel below shows that linking reads whatever the age.
        blockingWait(f.state->connections().setVercelProject(projects.first(), productID));
        const ProductionSnapshot snapshot = f.state->production().production().value(productID);
        QVERIFY(snapshot.vercel);
        // The project's name was stored with the link, so it is shown in place of the id.
        QCOMPARE(snapshot.vercel->project, u"web"_s);
    }

    void theSidebarLoopReadsTheProductAnewEachPass()
    {
        Fixture x;
        x.connectVercel();
        ProductionState &production = x.production();
        QSignalSpy loaded(&production, &ProductionState::productionLoaded);
        {
            // The loop lives as long as this ticket, which is why it sits in a block of its own:
            // leaving the block is the step under test.
            const ProductionState::RefreshTicket ticket = production.keepRefreshing(ProductionState::Refresh::sidebar);
            QVERIFY(production.isRefreshing(ProductionState::Refresh::sidebar));
            // Nothing of production linked: the first pass reads nothing.
            QTRY_COMPARE(x.f.clock.activeTimerCount(), 1);
            QCOMPARE(loaded.size(), 0);
            x.linkVercel();
            // Passes are 60 s apart. The read happens at 60 s, the pass at 120 s finds it 60 s old
            // and reuses it, and the pass at 180 s finds it 120 s old and reads again.
            x.f.clock.advance(60s);
            QTRY_COMPARE(loaded.size(), 1);
            QCOMPARE(x.reads(VercelStub::serviceName), 1);
            // Fresh: the next pass asks, the load reuses the snapshot.
            QTRY_COMPARE(x.f.clock.activeTimerCount(), 1);
            x.f.clock.advance(60s);
            // An active timer means that the pass is over and the next one is scheduled. Without
            // this wait the count below could be checked before the pass had run, and a further
            // advance could find no timer to fire.
            QTRY_COMPARE(x.f.clock.activeTimerCount(), 1);
            QCOMPARE(loaded.size(), 1);
            x.f.clock.advance(60s);
            QTRY_COMPARE(loaded.size(), 2);
            QTRY_COMPARE(x.f.clock.activeTimerCount(), 1);
        }
        // The last holder gone, the loop stops.
        QVERIFY(!production.isRefreshing(ProductionState::Refresh::sidebar));
        QCOMPARE(x.f.clock.activeTimerCount(), 0);
        x.f.clock.advance(600s);
        QCOMPARE(loaded.size(), 2);
    }

    void theScreenLoopAsksEvery30sForTheSelectedProduct()
    {
        Fixture x;
        const Product other = test::StateFixture::makeProduct(u"Otro"_s);
        // Neither product has anything linked, and the screen's loop still loads them, whereas the
        // sidebar's loop skips a product with no links.
        x.f.state.store()->setProducts({x.product, other});
        ProductionState &production = x.production();
        QSignalSpy loaded(&production, &ProductionState::productionLoaded);
        const ProductionState::RefreshTicket ticket = production.keepRefreshing(ProductionState::Refresh::screen);
        QTRY_COMPARE(loaded.size(), 1); // at once
        QCOMPARE(loaded[0][0].value<Product>().id, x.product.id);
        // Another product: its loop starts again, at once.
        x.f.state.setSelectedProductID(other.id);
        QTRY_COMPARE(loaded.size(), 2);
        QCOMPARE(loaded[1][0].value<Product>().id, other.id);
        // A pass every 30 s; the snapshot is reused until it is 120 s old.
        for (int pass = 1; pass <= 3; ++pass) {
            // These passes come at 30, 60 and 90 s and reuse the snapshot. The one after the loop
            // comes at 120 s, which is the first to read again.
            x.f.clock.advance(30s);
            QTRY_COMPARE(x.f.clock.activeTimerCount(), 1);
        }
        QCOMPARE(loaded.size(), 2);
        x.f.clock.advance(30s);
        QTRY_COMPARE(loaded.size(), 3);
    }
};

TAVORN_TEST_MAIN(ProductionLoadingTest)
#include "tst_productionloading.moc"
