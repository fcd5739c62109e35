// What each service's section tells the connection flow: accounts, lists
// made into choices, links and their pages, the GitHub extras; the actions
// run against tavorn-services and the local backend.
#include "AppearancePictures.h"
#include "BackendFixture.h"
#include "BlockingWait.h"
#include "GitHubServices.h"
#include "ReleaseServices.h"
#include "StateFixture.h"
#include "TavornTest.h"

#include "github/GitHubFeature.h"
#include "pm/PMState.h"
#include "services/connections/AppStoreKeyForm.h"
#include "services/connections/ConnectSection.h"
#include "services/connections/ConnectionsState.h"
#include "services/connections/GitHubSection.h"
#include "services/connections/HostingSections.h"
#include "services/connections/PlayAccountForm.h"
#include "services/connections/ReleaseWatchRow.h"
#include "services/connections/StoreSections.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::servicestubs;
using test::blockingWait;
using test::failureOf;

namespace {

// A choice without a subtitle gives "-" instead of being skipped, so the list keeps one entry per
// choice and its indexes match those of the choices.
QStringList subtitles(const QList<ConnectFlowChoice> &choices)
{
    QStringList list;
    for (const ConnectFlowChoice &choice : choices)
        list.append(choice.subtitle.value_or(u"-"_s));
    return list;
}

} // namespace

class ConnectSectionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The logins are set straight on the state, with no service involved. Expo and GitHub names
    // get an @ in front, while the Supabase text is shown as it is stored. Vercel stays empty to
    // the end, which shows that each section reads its own login.
    void accountsAsTheFlowShowsThem()
    {
        test::StateFixture f;
        ConnectionsState &c = f.state.connections();
        // Without a login the account is absent, not a lone "@".
        QCOMPARE(HostingSections::expo(f.state).account, std::nullopt);
        c.setExpoLogin(u"ana"_s);
        c.setGitHubLogin(u"octo"_s);
        c.setSupabaseLogin(u"3 proyectos"_s);
        QCOMPARE(HostingSections::expo(f.state).account, u"@ana"_s);
        QCOMPARE(GitHubSection::parameters(f.state, nullptr).account, u"@octo"_s);
        QCOMPARE(HostingSections::supabase(f.state).account, u"3 proyectos"_s);
        QCOMPARE(HostingSections::vercel(f.state).account, std::nullopt);

        // Public repositories need no account, unless the product waits to
        // be documented from its repository.
        QVERIFY(GitHubSection::parameters(f.state, nullptr).accountOptional);
        QVERIFY(!GitHubSection::parameters(f.state, nullptr).oneClick);
        // The parameters are a snapshot of the state at the call, so they are asked for again
        // after this change instead of being kept from above.
        f.state.pm().setPmDocumentAfterGitHub(true);
        QVERIFY(!GitHubSection::parameters(f.state, nullptr).accountOptional);
        QVERIFY(!HostingSections::vercel(f.state).accountOptional);
    }

    // The label and the page come from different fields: a product can be connected and still have
    // no page to open. Sections read the selected product, so the selection has to be made before
    // the links are looked at.
    void linksAndTheirPages()
    {
        test::StateFixture f;
        Product product = test::StateFixture::makeProduct(u"Alfa"_s);
        product.expoAppName = u"@ana/app"_s;
        product.supabaseProjectRef = u"abcdefghij"_s;
        product.supabaseProjectName = u"app"_s;
        product.appStoreAppID = u"1234"_s;
        product.appStoreAppName = u"App"_s;
        product.playPackage = u"com.a.b"_s;
        product.githubRepo = u"octo/app"_s;
        product.vercelProjectName = u"web"_s;
        f.openStore({product});
        QCOMPARE(HostingSections::vercel(f.state).connected, std::nullopt); // nothing selected
        f.state.setSelectedProductID(product.id);

        QCOMPARE(HostingSections::vercel(f.state).connected, u"web"_s);
        // Only the project's name is set on the product, which is enough for the label but gives
        // no page.
        QCOMPARE(HostingSections::vercel(f.state).connectedLink, std::nullopt);
        // "@ana/app" loses its @ and is split at the slash into owner ana and slug app. With no
        // page asked for, the address ends in the slash after the slug.
        QCOMPARE(HostingSections::expo(f.state).connectedLink, QUrl(u"https://expo.dev/accounts/ana/projects/app/"_s));
        // The address is built from the project's ref; its name, "app", does not appear in it. The
        // App Store link below likewise uses the numeric ID.
        QCOMPARE(HostingSections::supabase(f.state).connectedLink,
                 QUrl(u"https://supabase.com/dashboard/project/abcdefghij"_s));
        QCOMPARE(StoreSections::appStore(f.state).connectedLink,
                 QUrl(u"https://appstoreconnect.apple.com/apps/1234/distribution"_s));
        QCOMPARE(StoreSections::googlePlay(f.state).connected, u"com.a.b"_s);
        QCOMPARE(StoreSections::googlePlay(f.state).connectedLink,
                 QUrl(u"https://play.google.com/store/apps/details?id=com.a.b"_s));
        const ConnectFlowParameters github = GitHubSection::parameters(f.state, nullptr);
        QCOMPARE(github.connected, u"octo/app"_s);
        // Only the path is compared, which leaves the host to the GitHub endpoints in the state.
        QCOMPARE(github.connectedLink->path(), u"/octo/app"_s);
        QVERIFY(github.connectedExtra);
    }

    // Exactly two parts make a page: "@ana/app" with "builds" gives
    // accounts/ana/projects/app/builds. One part or three give no address at all rather than a
    // wrong one.
    void expoPagesNeedOwnerAndSlug_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QUrl>>("page");
        QTest::newRow("owner and slug") << u"@ana/app"_s
                                        << std::optional(QUrl(u"https://expo.dev/accounts/ana/projects/app/builds"_s));
        QTest::newRow("one part") << u"app"_s << std::optional<QUrl>();
        QTest::newRow("three parts") << u"@ana/app/x"_s << std::optional<QUrl>();
    }
    void expoPagesNeedOwnerAndSlug()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<QUrl>, page);
        QCOMPARE(HostingSections::expoURL(name, u"builds"_s), page);
    }

    // The hint depends on the token's prefix. Fine-grained tokens start with github_pat_ and see
    // only the repositories picked for them, so a missing one can be explained; a classic ghp_
    // token or no token gives no hint.
    void theFineGrainedTokenHint()
    {
        const QUrl web(u"https://github.com"_s);
        QCOMPARE(GitHubSection::missingHint(std::nullopt, web), std::nullopt);
        QCOMPARE(GitHubSection::missingHint(u"ghp_classic"_s, web), std::nullopt);
        const auto hint = GitHubSection::missingHint(u"github_pat_11ABC"_s, web);
        QVERIFY(hint);
        QCOMPARE(hint->link, u"Añádelo al token"_s);
        // The settings path is added to the web address passed in, so another GitHub host would
        // get its own page.
        QCOMPARE(hint->url, QUrl(u"https://github.com/settings/personal-access-tokens"_s));
    }

    // Lists made into choices, in the service's order, and a pick that
    // links the product.
    void listsBecomeChoices()
    {
        test::BackendFixture f;
        test::ReleaseServices services;
        f.state->connections().setEndpoints(services.endpoints());
        blockingWait(f.state->createProduct(u"Alfa"_s, u"alfa"_s, u"🚀"_s));
        // The backend gives the new product its ID, so it is read from the store after the wait;
        // the product just made is the last one.
        const QUuid productID = f.store().products().last().id;
        f.state->setSelectedProductID(productID);
        const QJsonObject web{{u"id"_s, u"prj_1"_s}, {u"name"_s, u"web"_s}};
        const QJsonObject api{{u"id"_s, u"prj_2"_s}, {u"name"_s, u"api"_s}};
        // The team carries its own project, apart from the personal ones, so the list must be
        // gathered from both places.
        const QJsonObject team{{u"id"_s, u"team_1"_s}, {u"name"_s, u"Equipo"_s}, {u"projects"_s, QJsonArray{api}}};
        services.stub<VercelStub>().setFixture({{u"token"_s, u"vc_good"_s},
                                                {u"username"_s, u"ana"_s},
                                                {u"projects"_s, QJsonArray{web}},
                                                {u"teams"_s, QJsonArray{team}}});
        const QJsonObject prod{{u"ref"_s, u"abcdefghij"_s},
                               {u"name"_s, u"prod"_s},
                               {u"region"_s, u"eu-west-1"_s},
                               {u"status"_s, u"ACTIVE_HEALTHY"_s}};
        // Has no region, unlike prod, to show what the subtitle does when that part is missing.
        const QJsonObject dev{{u"ref"_s, u"klmnopqrst"_s}, {u"name"_s, u"dev"_s}, {u"status"_s, u"ACTIVE_HEALTHY"_s}};
        services.stub<SupabaseManagementStub>().setFixture(
            {{u"token"_s, u"sbp_good"_s}, {u"projects"_s, QJsonArray{prod, dev}}});
        // The tokens must equal those in the fixtures above, and both accounts must be connected
        // before load() can list anything for them.
        blockingWait(f.state->connections().connectVercel(u"vc_good"_s));
        blockingWait(f.state->connections().connectSupabase(u"sbp_good"_s));

        const QList<ConnectFlowChoice> vercel = blockingWait(HostingSections::vercel(*f.state).load());
        // The owner becomes the subtitle: web belongs to the personal account and api to the team,
        // and the personal projects come first.
        QCOMPARE(subtitles(vercel), (QStringList{u"Cuenta personal"_s, u"Equipo"_s}));
        const QList<ConnectFlowChoice> supabase = blockingWait(HostingSections::supabase(*f.state).load());
        QCOMPARE(supabase.size(), 2);
        QVERIFY(subtitles(supabase).at(0).startsWith(u"eu-west-1 · "_s));
        // The separator goes between two parts, so without a region it must not be left standing
        // alone.
        QVERIFY(!subtitles(supabase).at(1).contains(u" · "_s));

        // Picks the second choice, dev. The pick goes to the product that was selected when the
        // list was made.
        blockingWait(supabase.at(1).choose());
        QCOMPARE(f.store().products().last().supabaseProjectName, u"dev"_s);
        // The section is asked for again, so its action works from the product as it is now
        // linked. Disconnecting clears the ref in the store.
        blockingWait(HostingSections::supabase(*f.state).disconnectProduct());
        QCOMPARE(f.store().products().last().supabaseProjectRef, std::nullopt);

        // Made while nothing was selected, a pick links nothing and says nothing.
        f.state->setSelectedProductID(std::nullopt);
        const QList<ConnectFlowChoice> unselected = blockingWait(HostingSections::vercel(*f.state).load());
        // The link and the unlink above have already sent requests of this kind, so the count is
        // taken now and compared, rather than expected to be zero.
        const qsizetype patches = f.requests(u"PATCH"_s, u"/rest/v1/products"_s);
        // An empty message means that the pick ended without anything to tell the user.
        QCOMPARE(failureOf(unselected.at(0).choose()).first, QString());
        QCOMPARE(f.requests(u"PATCH"_s, u"/rest/v1/products"_s), patches);
    }

    // A first connection says the token was not accepted, as every other
    // service's does, and keeps nothing of it.
    void aGitHubTokenRefusedAtFirstWasNotAccepted()
    {
        test::BackendFixture f;
        test::GitHubServices services;
        f.state->github().setEndpoints(services.endpoints());
        services.load(QJsonObject{{u"token"_s, u"gho_good"_s}, {u"login"_s, u"octo"_s}});
        // The fixture knows only gho_good, so this token is turned down by the service and not by
        // a check of its form.
        QCOMPARE(failureOf(f.state->github().connectGitHub(u"gho_typo"_s)).first,
                 u"GitHub no ha aceptado ese token. Revisa que lo hayas copiado entero."_s);
        QVERIFY(!f.state->connections().gitHubToken());
        // The keychain is looked at as well as the state, since a token left there would outlive
        // the session.
        QVERIFY(!f.keychain.load(u"github"_s));
    }

    void gitHubRepositoriesListedOrTyped()
    {
        test::BackendFixture f;
        test::GitHubServices services;
        f.state->github().setEndpoints(services.endpoints());
        services.load(QJsonObject{
            {u"token"_s, u"gho_good"_s},
            {u"login"_s, u"octo"_s},
            {u"repos"_s,
             QJsonArray{QJsonObject{{u"id"_s, 1}, {u"full_name"_s, u"octo/app"_s}, {u"private"_s, true}},
                        QJsonObject{{u"id"_s, 2}, {u"full_name"_s, u"octo/web"_s}, {u"private"_s, false}}}}});
        blockingWait(f.state->github().connectGitHub(u"gho_good"_s));
        blockingWait(f.state->createProduct(u"Alfa"_s, u"alfa"_s, u"🚀"_s));
        const QUuid productID = f.store().products().last().id;
        f.state->setSelectedProductID(productID);
        // Made after the product is selected, because a pick or a typed name links the product
        // these parameters were made for.
        const ConnectFlowParameters p = GitHubSection::parameters(*f.state, nullptr);
        const QList<ConnectFlowChoice> repos = blockingWait(p.load());
        QCOMPARE(repos.size(), 2);
        // The lock follows the repository's private flag: octo/app is private, octo/web is public.
        QVERIFY(repos.at(0).locked);
        QVERIFY(!repos.at(1).locked);

        // A name without a slash has no owner, so it is refused with a message and nothing is
        // linked.
        QCOMPARE(failureOf(p.manual(u"octo"_s)).first,
                 u"Escribe el repositorio como dueño/nombre o pega su dirección."_s);
        // White space at both ends and the .git suffix are taken off, so a pasted clone name is
        // stored as plain octo/web, the same form the list uses.
        blockingWait(p.manual(u" octo/web.git\n"_s));
        QCOMPARE(f.store().products().last().githubRepo, u"octo/web"_s);
    }

    // Without an account the first step holds the section's own form.
    void storeSectionsShowTheirForms_data() { test::appearanceRows(); }
    void storeSectionsShowTheirForms()
    {
        const test::PictureAppearance appearance;
        test::StateFixture f;
        f.openWithProduct();
        // Passes each section's function itself, not its result, since ConnectSection takes the
        // function that makes its parameters.
        for (const auto &[make, stem] : {std::pair{&StoreSections::appStore, u"appstoresection"_s},
                                         std::pair{&StoreSections::googlePlay, u"googleplaysection"_s}}) {
            ConnectSection section(f.state, make);
            // The height of 10 is only a start; the width has to be set first because wrapped text
            // decides the height.
            section.resize(472, 10);
            const int height = section.hasHeightForWidth() ? section.heightForWidth(472) : -1;
            // Uses the height for this width when the layout can tell it, and falls back to the
            // size hint when it gives -1 or 0.
            section.resize(472, height > 0 ? height : section.sizeHint().height());
            section.show();
            // The two lookups return unrelated pointer types, so each is turned into a bool for
            // the conditional to compile.
            QVERIFY(stem == u"appstoresection"_s ? bool(section.findChild<AppStoreKeyForm *>())
                                                 : bool(section.findChild<PlayAccountForm *>()));
            QVERIFY(appearance.save(section, stem));
        }
    }

    // The three texts have an order: an error wins over a note, and a note over the standing
    // explanation. The ID belongs to no product here, since the row looks up notes and errors by
    // ID alone.
    void theReleaseWatchTellsTheLastCheck()
    {
        test::StateFixture f;
        const QUuid id = QUuid::createUuid();
        QCOMPARE(ReleaseWatchRow::Look::of(f.state, id).text,
                 u"Cada release nuevo se convierte en una versión. Tavorn mira cada 10 minutos."_s);
        f.state.github().setGitHubNotes({{id, u"Nuevas versiones desde GitHub: 1.2.0"_s}});
        QCOMPARE(ReleaseWatchRow::Look::of(f.state, id).text, u"Nuevas versiones desde GitHub: 1.2.0"_s);
        QVERIFY(!ReleaseWatchRow::Look::of(f.state, id).isError);
        // The note set above is still there, so this shows the error taking precedence and not
        // merely filling a gap.
        f.state.github().setGitHubErrors({{id, u"GitHub no encuentra el repositorio."_s}});
        QCOMPARE(ReleaseWatchRow::Look::of(f.state, id).text, u"GitHub no encuentra el repositorio."_s);
        QVERIFY(ReleaseWatchRow::Look::of(f.state, id).isError);
    }
};

TAVORN_TEST_MAIN(ConnectSectionsTest)
#include "tst_connectsections.moc"
