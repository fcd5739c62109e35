// The release and hosting accounts of this machine and the links of products
// to them: connecting against tavorn-services, reading back from the
// keychain, linking through the local backend, and the production reads,
// which forget no account.
#include "BackendFixture.h"
#include "BlockingWait.h"
#include "KeyPairs.h"
#include "ReleaseServices.h"
#include "StateFixture.h"
#include "TavornTest.h"

#include "app/SheetRequests.h"
#include "services/clients/GooglePlayClient.h"
#include "services/connections/ConnectionsState.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::servicestubs;
using test::blockingWait;
using test::failureOf;

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject project(const QString &ref)
{
    return {{u"ref"_s, ref},
            {u"name"_s, u"app-"_s + ref},
            {u"region"_s, u"eu-west-1"_s},
            {u"status"_s, u"ACTIVE_HEALTHY"_s}};
}

// A signed-in state with one product, its services played by the stand-in.
struct Fixture
{
    test::BackendFixture f;
    test::ReleaseServices services;
    QUuid productID;

    Fixture()
    {
        connections().setEndpoints(services.endpoints());
        blockingWait(f.state->createProduct(u"Alfa"_s, u"alfa"_s, u"🚀"_s));
        productID = f.store().products().last().id;
    }

    ConnectionsState &connections() { return f.state->connections(); }
    Product product() const
    {
        for (const Product &product : f.state->store()->products()) {
            if (product.id == productID)
                return product;
        }
        return {};
    }
    void supabase(QJsonArray projects, QJsonObject answers = {})
    {
        services.stub<SupabaseManagementStub>().setFixture(
            {{u"token"_s, u"sbp_good"_s}, {u"projects"_s, projects}, {u"answers"_s, answers}});
    }
    // The columns of the product's last update, as the backend logged them.
    QStringList lastUpdate() const
    {
        const auto &entries = f.backend.requestLog().entries();
        for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
            if (it->method == u"PATCH"_s && it->path == u"/rest/v1/products"_s)
                return it->columns;
        }
        return {};
    }
};

} // namespace

class ServiceAccountsTest : public QObject
{
    Q_OBJECT

    test::KeyPair m_rsa;

private Q_SLOTS:
    void initTestCase() { m_rsa = test::KeyPair::make(u"RSA"_s); }

    void storedAccountsAreLoaded()
    {
        test::StateFixture f;
        const AppStoreKey key{u"issuer"_s, u"KEY123"_s, u"-----BEGIN PRIVATE KEY-----\n…"_s};
        const GooglePlayAccount account{u"play@x.iam.gserviceaccount.com"_s, u"pem"_s, std::nullopt};
        f.keychain.save(json({{u"token"_s, u"expo_t"_s}, {u"login"_s, u"ana"_s}}), u"expo"_s);
        f.keychain.save(json({{u"token"_s, u"sbp_t"_s}, {u"login"_s, u"1 proyecto"_s}}), u"supabase-produccion"_s);
        f.keychain.save(json(key.toJson()), u"appstore"_s);
        f.keychain.save(json(account.toJson()), u"googleplay"_s);
        f.keychain.save(json({{u"token"_s, u"vc_t"_s}, {u"login"_s, u"ana"_s}}), u"vercel"_s);
        ConnectionsState &connections = f.state.connections();
        connections.loadServiceAccounts();
        connections.loadVercel();
        QCOMPARE(connections.expoToken(), u"expo_t"_s);
        QCOMPARE(connections.expoLogin(), u"ana"_s);
        QCOMPARE(connections.supabaseLogin(), u"1 proyecto"_s);
        QCOMPARE(connections.appStoreKey(), key);
        QCOMPARE(connections.appStoreLogin(), u"Clave KEY123"_s);
        QCOMPARE(connections.playAccount(), account);
        QCOMPARE(connections.playLogin(), account.clientEmail);
        QCOMPARE(connections.vercelToken(), u"vc_t"_s);
        QCOMPARE(connections.vercelLogin(), u"ana"_s);
    }

    void unreadableItemsChangeNothingAndStay()
    {
        test::StateFixture f;
        f.keychain.save(json({{u"token"_s, u"expo_t"_s}}), u"expo"_s);
        f.keychain.save("not json", u"supabase-produccion"_s);
        f.keychain.save(json({{u"issuerID"_s, u"i"_s}, {u"keyID"_s, 7}, {u"privateKey"_s, u"p"_s}}), u"appstore"_s);
        f.keychain.save(json({{u"client_email"_s, u"e"_s}}), u"googleplay"_s);
        f.keychain.save(json({{u"login"_s, u"ana"_s}}), u"vercel"_s);
        ConnectionsState &connections = f.state.connections();
        connections.loadServiceAccounts();
        connections.loadVercel();
        QVERIFY(!connections.expoToken() && !connections.supabaseToken() && !connections.appStoreKey()
                && !connections.playAccount() && !connections.vercelToken());
        QVERIFY(f.keychain.load(u"expo"_s) && f.keychain.load(u"appstore"_s) && f.keychain.load(u"vercel"_s));
    }

    void supabaseIsNamedByItsProjectCount_data()
    {
        QTest::addColumn<int>("projects");
        QTest::addColumn<QString>("login");
        QTest::newRow("three") << 3 << u"3 proyectos"_s;
        QTest::newRow("one") << 1 << u"1 proyecto"_s;
        QTest::newRow("none") << 0 << u"0 proyectos"_s;
    }
    void supabaseIsNamedByItsProjectCount()
    {
        QFETCH(int, projects);
        QFETCH(QString, login);
        Fixture x;
        QJsonArray list;
        for (int i = 0; i < projects; ++i)
            list.append(project(u"ref%1abcdefg"_s.arg(i)));
        x.supabase(list);
        blockingWait(x.connections().connectSupabase(u"  sbp_good\n"_s));
        QCOMPARE(x.connections().supabaseLogin(), login);
        QCOMPARE(x.connections().supabaseToken(), u"sbp_good"_s);
        QCOMPARE(x.f.keychain.load(u"supabase-produccion"_s), json({{u"token"_s, u"sbp_good"_s}, {u"login"_s, login}}));
        QCOMPARE(blockingWait(x.connections().supabaseProjects()).size(), projects);
    }

    void aBlankOrRefusedTokenKeepsTheAccountAsItWas()
    {
        Fixture x;
        x.supabase({project(u"abcdefghij"_s)});
        blockingWait(x.connections().connectSupabase(u"sbp_good"_s));
        x.services.stubs.clearRequestLog();
        blockingWait(x.connections().connectSupabase(u" \n\t"_s));
        QCOMPARE(x.services.requests(SupabaseManagementStub::serviceName), 0);

        const auto [message, status] = failureOf(x.connections().connectSupabase(u"sbp_other"_s));
        QVERIFY2(message.contains(u"Supabase"_s), qPrintable(message));
        QCOMPARE(x.connections().supabaseToken(), u"sbp_good"_s);
        QCOMPARE(x.connections().supabaseLogin(), u"1 proyecto"_s);
        QVERIFY(!x.f.state->sheets().errorMessage());
    }

    void anAppStoreKeyIsTrimmedAndItsIdUpperCased()
    {
        Fixture x;
        const test::KeyPair pair = test::KeyPair::make(u"EC"_s);
        x.services.stub<AppStoreStub>().setFixture(
            {{u"issuerID"_s, u"69a6de70-0000-47e3-e053-5b8c7c11a4d1"_s},
             {u"keyID"_s, u"ABC123"_s},
             {u"publicKey"_s, QString::fromUtf8(pair.publicPem)},
             {u"apps"_s,
              QJsonArray{QJsonObject{{u"id"_s, u"1"_s}, {u"name"_s, u"App"_s}, {u"bundleId"_s, u"com.x"_s}}}}});
        blockingWait(x.connections().connectAppStore(u" 69a6de70-0000-47e3-e053-5b8c7c11a4d1\t"_s, u"abc123 "_s,
                                                     u"\n"_s + QString::fromUtf8(pair.privatePem) + u"\n\n"_s));
        const AppStoreKey stored{u"69a6de70-0000-47e3-e053-5b8c7c11a4d1"_s, u"ABC123"_s,
                                 QString::fromUtf8(pair.privatePem).trimmed()};
        QCOMPARE(x.connections().appStoreKey(), stored);
        QCOMPARE(x.connections().appStoreLogin(), u"Clave ABC123"_s);
        QCOMPARE(x.f.keychain.load(u"appstore"_s), json(stored.toJson()));
        const QList<AppStoreApp> apps = blockingWait(x.connections().appStoreApps());
        QCOMPARE(apps.size(), 1);

        // Linking it, then the product's production read.
        blockingWait(x.connections().setAppStoreApp(apps.first(), x.productID));
        QCOMPARE(x.product().appStoreAppID, u"1"_s);
        QCOMPARE(x.product().appStoreAppName, u"App"_s);
        QCOMPARE(x.lastUpdate(), (QStringList{u"appstore_app_id"_s, u"appstore_app_name"_s}));
    }

    void aPlayKeyFileWithoutAPrivateKeyIsRefused_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("no private key") << json({{u"client_email"_s, u"a@b.c"_s}, {u"private_key"_s, u"abc"_s}});
        QTest::newRow("another JSON") << json({{u"installed"_s, QJsonObject()}});
        QTest::newRow("not JSON") << QByteArray("-----BEGIN PRIVATE KEY-----");
    }
    void aPlayKeyFileWithoutAPrivateKeyIsRefused()
    {
        QFETCH(QByteArray, file);
        test::StateFixture f;
        QCOMPARE(failureOf(f.state.connections().connectPlay(file)).first,
                 u"Ese archivo no es la clave JSON de una cuenta de servicio de Google."_s);
        QVERIFY(!f.state.connections().playLogin());
        QCOMPARE(f.keychain.count(), 0);
    }

    // A package typed or pasted as its store address, checked against the
    // account before anything is written.
    void aPlayPackageIsCheckedThenLinked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<std::optional<QString>>("linked");
        const QString form = u"Escribe el paquete de la app, como com.empresa.app."_s;
        QTest::newRow("store address") << u" https://play.google.com/store/apps/details?id=com.a.b&hl=es\n"_s << true
                                       << QString() << std::optional(u"com.a.b"_s);
        QTest::newRow("package") << u"com.a.b"_s << true << QString() << std::optional(u"com.a.b"_s);
        QTest::newRow("one part") << u"com"_s << true << form << std::optional<QString>();
        QTest::newRow("part from a digit") << u"com.1a"_s << true << form << std::optional<QString>();
        QTest::newRow("hyphen") << u"com.a-b"_s << true << form << std::optional<QString>();
        QTest::newRow("no account") << u"com.a.b"_s << false << u"Conecta antes la cuenta de servicio."_s
                                    << std::optional<QString>();
        QTest::newRow("unknown to the account") << u"com.other"_s << true << u"*"_s << std::optional<QString>();
    }
    void aPlayPackageIsCheckedThenLinked()
    {
        QFETCH(QString, typed);
        QFETCH(bool, connected);
        QFETCH(QString, failure);
        QFETCH(std::optional<QString>, linked);
        Fixture x;
        const test::KeyPair &pair = m_rsa;
        const QString email = u"play@tavorn-test.iam.gserviceaccount.com"_s;
        x.services.stub<GooglePlayStub>().setFixture(
            {{u"clientEmail"_s, email},
             {u"publicKey"_s, QString::fromUtf8(pair.publicPem)},
             {u"audience"_s, x.services.playTokenAddress()},
             {u"packages"_s, QJsonObject{{u"com.a.b"_s, QJsonObject{{u"tracks"_s, QJsonArray()}}}}}});
        if (connected) {
            blockingWait(x.connections().connectPlay(json({{u"type"_s, u"service_account"_s},
                                                           {u"client_email"_s, email},
                                                           {u"private_key"_s, QString::fromUtf8(pair.privatePem)}})));
            QCOMPARE(x.connections().playLogin(), email);
        }
        const qsizetype before = x.f.requests(u"PATCH"_s, u"/rest/v1/products"_s);
        const auto [message, status] = failureOf(x.connections().setPlayPackage(typed, x.productID));
        if (failure == u"*"_s) // the service's own sentence
            QVERIFY(!message.isEmpty());
        else
            QCOMPARE(message, failure);
        QCOMPARE(x.product().playPackage, linked);
        QCOMPARE(x.f.requests(u"PATCH"_s, u"/rest/v1/products"_s), before + (linked ? 1 : 0));
        // The edits of the check and of the production read that follows
        // the link are deleted by tasks of their own.
        if (linked)
            QTRY_COMPARE(x.services.requests(GooglePlayStub::serviceName, u"DELETE"_s), 2);

        // Unlinking writes null without asking Google Play.
        if (linked) {
            x.services.stubs.clearRequestLog();
            blockingWait(x.connections().setPlayPackage(std::nullopt, x.productID));
            QCOMPARE(x.product().playPackage, std::nullopt);
            QCOMPARE(x.lastUpdate(), QStringList{u"play_package=null"_s});
            QCOMPARE(x.services.requests(GooglePlayStub::serviceName), 0);
        }
    }

    void aLinkTheBackendRefusesLeavesTheProductAsItWas()
    {
        Fixture x;
        x.supabase({project(u"abcdefghij"_s), project(u"klmnopqrst"_s)});
        blockingWait(x.connections().connectSupabase(u"sbp_good"_s));
        const QList<SupabaseProject> projects = blockingWait(x.connections().supabaseProjects());
        QCOMPARE(projects.size(), 2);
        blockingWait(x.connections().setSupabaseProject(projects.at(0), x.productID));
        QCOMPARE(x.product().supabaseProjectRef, u"abcdefghij"_s);

        x.f.backend.faults().failNext(u"PATCH /rest/v1/products"_s, 500,
                                      QJsonObject{{u"message"_s, u"internal server error"_s}});
        const auto [message, status] = failureOf(x.connections().setSupabaseProject(projects.at(1), x.productID));
        QCOMPARE(message, u"El servidor no ha guardado la conexión con Supabase (error 500). Vuelve a intentarlo."_s);
        QCOMPARE(x.product().supabaseProjectRef, u"abcdefghij"_s);
        QCOMPARE(x.product().supabaseProjectName, u"app-abcdefghij"_s);

        x.f.backend.faults().dropAlways(u"PATCH /rest/v1/products"_s);
        QCOMPARE(failureOf(x.connections().setSupabaseProject(std::nullopt, x.productID)).first,
                 u"Conectar Supabase al producto necesita conexión a internet."_s);
        QCOMPARE(x.product().supabaseProjectRef, u"abcdefghij"_s);
        x.f.backend.faults().clear();

        // Unlinking clears both columns; the account stays.
        blockingWait(x.connections().setSupabaseProject(std::nullopt, x.productID));
        QCOMPARE(x.lastUpdate(), (QStringList{u"supabase_project_name=null"_s, u"supabase_project_ref=null"_s}));
        QCOMPARE(x.product().supabaseProjectRef, std::nullopt);
        QCOMPARE(x.product().supabaseProjectName, std::nullopt);
        QCOMPARE(x.connections().supabaseLogin(), u"2 proyectos"_s);
    }

    // The flow closes its sheet as linked when a link returns, so a link that
    // cannot be written throws.
    void aLinkThatCannotBeWrittenSaysWhy()
    {
        Fixture x;
        const auto [missing, status] = failureOf(x.connections().setExpoApp(
            ExpoApp{u"a1"_s, u"@ana/app"_s, u"app"_s}, QUuid::fromString(u"{1f0c0e7a-0000-4000-8000-000000000001}"_s)));
        QCOMPARE(missing, u"Ese producto ya no está en este ordenador."_s);
        QCOMPARE(x.f.requests(u"PATCH"_s, u"/rest/v1/products"_s), 0);

        test::StateFixture signedOut;
        QVERIFY(
            !failureOf(signedOut.state.connections().setExpoApp(std::nullopt, QUuid::createUuid())).first.isEmpty());
    }

    void aVercelProjectOfAPersonalAccountHasNoTeam()
    {
        Fixture x;
        x.services.stub<VercelStub>().setFixture(
            {{u"token"_s, u"vc_good"_s},
             {u"username"_s, u"ana"_s},
             {u"projects"_s, QJsonArray{QJsonObject{{u"id"_s, u"prj_1"_s}, {u"name"_s, u"web"_s}}}}});
        blockingWait(x.connections().vercelProjects()); // no token: nothing asked
        QCOMPARE(x.services.requests(VercelStub::serviceName), 0);
        blockingWait(x.connections().connectVercel(u" vc_good "_s));
        QCOMPARE(x.connections().vercelLogin(), u"ana"_s);
        QCOMPARE(x.f.keychain.load(u"vercel"_s), json({{u"token"_s, u"vc_good"_s}, {u"login"_s, u"ana"_s}}));
        const QList<VercelProject> projects = blockingWait(x.connections().vercelProjects());
        QCOMPARE(projects.size(), 1);
        blockingWait(x.connections().setVercelProject(projects.first(), x.productID));
        QCOMPARE(x.lastUpdate(),
                 (QStringList{u"vercel_project_id"_s, u"vercel_project_name"_s, u"vercel_team_id=null"_s}));
        QCOMPARE(x.product().vercelProjectID, u"prj_1"_s);
        QCOMPARE(x.product().vercelTeamID, std::nullopt);
    }

    // A first connection is told as one: the token was not accepted (it
    // never was), and the service that cannot be reached is named.
    void aFirstConnectionSaysWhatWentWrong()
    {
        Fixture x;
        x.services.stub<VercelStub>().setFixture({{u"token"_s, u"vc_good"_s}, {u"username"_s, u"ana"_s}});
        QCOMPARE(failureOf(x.connections().connectVercel(u"vc_typo"_s)).first,
                 u"Vercel no ha aceptado ese token. Revisa que lo hayas copiado entero."_s);
        ServiceEndpoints unreachable = x.services.endpoints();
        unreachable.vercel = QUrl(u"http://127.0.0.1:1"_s);
        unreachable.supabase = QUrl(u"http://127.0.0.1:1"_s);
        x.connections().setEndpoints(unreachable);
        QCOMPARE(failureOf(x.connections().connectVercel(u"vc_good"_s)).first,
                 u"No se puede conectar con Vercel. Revisa tu conexión a internet."_s);
        QCOMPARE(failureOf(x.connections().connectSupabase(u"sbp_good"_s)).first,
                 u"No se puede conectar con Supabase. Revisa tu conexión a internet."_s);
        QVERIFY(!x.connections().vercelLogin() && !x.f.keychain.load(u"vercel"_s));
    }

    // A failed read says why and forgets nothing: only the user removes an
    // account.
    void aProductionReadForgetsNoAccount_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("401") << 401
                             << u"Supabase ya no acepta el permiso de este ordenador. Vuelve a conectar tu cuenta."_s;
        QTest::newRow("429") << 429 << QString();
        QTest::newRow("404") << 404 << QString();
    }
    void aProductionReadForgetsNoAccount()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        Fixture x;
        x.supabase({project(u"abcdefghij"_s)});
        blockingWait(x.connections().connectSupabase(u"sbp_good"_s));
        blockingWait(
            x.connections().setSupabaseProject(blockingWait(x.connections().supabaseProjects()).first(), x.productID));
        const auto [state, none] = blockingWait(x.connections().loadSupabaseState(x.product()));
        QVERIFY(state && !none);

        x.supabase({project(u"abcdefghij"_s)}, {{u"/v1/projects/abcdefghij"_s, QJsonObject{{u"status"_s, status}}}});
        const auto [nothing, sentence] = blockingWait(x.connections().loadSupabaseState(x.product()));
        QVERIFY(!nothing);
        QVERIFY(sentence && !sentence->isEmpty());
        if (!text.isEmpty())
            QCOMPARE(*sentence, text);
        QCOMPARE(x.connections().supabaseLogin(), u"1 proyecto"_s);
        QVERIFY(x.f.keychain.load(u"supabase-produccion"_s));
        // The link is the product's: it stays.
        QCOMPARE(x.product().supabaseProjectRef, u"abcdefghij"_s);
    }

    // Google dropped the access token the app held: a new one is asked for
    // and the read goes on. A refused key is said, and kept all the same.
    void aRefusedPlayTokenIsRenewedAndTheKeyKept()
    {
        Fixture x;
        const QString email = u"play@tavorn-test.iam.gserviceaccount.com"_s;
        QJsonObject fixture{{u"clientEmail"_s, email},
                            {u"publicKey"_s, QString::fromUtf8(m_rsa.publicPem)},
                            {u"audience"_s, x.services.playTokenAddress()},
                            {u"packages"_s, QJsonObject{{u"com.a.b"_s, QJsonObject{{u"tracks"_s, QJsonArray()}}}}}};
        auto &play = x.services.stub<GooglePlayStub>();
        play.setFixture(fixture);
        blockingWait(x.connections().connectPlay(json({{u"type"_s, u"service_account"_s},
                                                       {u"client_email"_s, email},
                                                       {u"private_key"_s, QString::fromUtf8(m_rsa.privatePem)}})));
        Product product = x.product();
        product.playPackage = u"com.a.b"_s;
        play.revokeTokens();
        const auto [state, text] = blockingWait(x.connections().loadPlayState(product));
        QCOMPARE(text, std::nullopt);
        QVERIFY(state);
        QCOMPARE(play.tokensGiven(), 2);

        // Now the key itself: Google refuses the signed assertion.
        fixture.insert(u"publicKey"_s, QString::fromUtf8(test::KeyPair::make(u"RSA"_s).publicPem));
        play.setFixture(fixture);
        play.revokeTokens();
        const auto [refused, refusal] = blockingWait(x.connections().loadPlayState(product));
        QVERIFY(!refused);
        QCOMPARE(refusal, u"Google no acepta la cuenta de servicio. Descarga otra clave JSON y vuelve a conectarla."_s);
        QCOMPARE(x.connections().playLogin(), email);
        QVERIFY(x.f.keychain.load(u"googleplay"_s));
    }

    void aReadWithoutLinkOrAccountSaysWhatIsMissing()
    {
        Fixture x;
        Product product = x.product();
        const auto [expo, expoText] = blockingWait(x.connections().loadExpoState(product));
        QVERIFY(!expo && !expoText);
        const auto [play, playText] = blockingWait(x.connections().loadPlayState(product));
        QVERIFY(!play && !playText);
        product.expoAppID = u"a1"_s;
        product.playPackage = u"com.a.b"_s;
        product.appStoreAppID = u"1"_s;
        QCOMPARE(blockingWait(x.connections().loadExpoState(product)).second,
                 u"Conecta tu cuenta de Expo en este ordenador para ver las builds."_s);
        QCOMPARE(blockingWait(x.connections().loadPlayState(product)).second,
                 u"Conecta la cuenta de servicio de Google Play en este ordenador para ver la app."_s);
        QCOMPARE(blockingWait(x.connections().loadAppStoreState(product)).second,
                 u"Conecta tu clave de App Store Connect en este ordenador para ver la app."_s);
    }

    void anOfflineReadKeepsTheAccount()
    {
        Fixture x;
        x.services.stub<ExpoStub>().setFixture({{u"token"_s, u"expo_good"_s}, {u"username"_s, u"ana"_s}});
        blockingWait(x.connections().connectExpo(u"expo_good"_s));
        QCOMPARE(x.connections().expoLogin(), u"ana"_s);
        ServiceEndpoints unreachable = x.services.endpoints();
        unreachable.expo = QUrl(u"http://127.0.0.1:1/graphql"_s);
        x.connections().setEndpoints(unreachable);
        Product product = x.product();
        product.expoAppID = u"a1"_s;
        QCOMPARE(blockingWait(x.connections().loadExpoState(product)).second, u"Sin conexión."_s);
        QCOMPARE(x.connections().expoLogin(), u"ana"_s);
    }

    // Without a keyring the account works until quitting, and the window
    // says so once.
    void withoutAKeyringConnectingSaysOnceItWillNotBeRemembered()
    {
        Fixture x;
        x.f.keychain.setRefusing(true);
        x.supabase({project(u"abcdefghij"_s)});
        x.services.stub<ExpoStub>().setFixture({{u"token"_s, u"expo_good"_s}, {u"username"_s, u"ana"_s}});
        blockingWait(x.connections().connectSupabase(u"sbp_good"_s));
        QCOMPARE(x.connections().supabaseLogin(), u"1 proyecto"_s);
        QCOMPARE(x.f.state->sheets().errorMessage(), ConnectionsState::unrememberedNotice);
        x.f.state->sheets().setErrorMessage(std::nullopt);
        blockingWait(x.connections().connectExpo(u"expo_good"_s));
        QCOMPARE(x.connections().expoLogin(), u"ana"_s);
        QCOMPARE(x.f.state->sheets().errorMessage(), std::nullopt);
    }
};

TAVORN_TEST_MAIN(ServiceAccountsTest)
#include "tst_serviceaccounts.moc"
