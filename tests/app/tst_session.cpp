#include "TavornTest.h"

#include "AnthropicStub.h"
#include "RedirectTarget.h"
#include "ServiceStubs.h"
#include "SessionFixture.h"
#include "ai/AIState.h"
#include "app/LoginState.h"
#include "app/SheetRequests.h"
#include "backend/SupabaseError.h"
#include "start/WelcomeState.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

QString welcomeKey(const SessionFixture &f)
{
    return u"welcome.hidden."_s + Uuid::lower(f.server.userID);
}

} // namespace

class SessionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startWithoutBackendOrSessionSignsOut_data()
    {
        QTest::addColumn<bool>("withClient");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::newRow("no backend configured")
            << false << std::optional<QString>(u"Falta configurar Supabase en la app."_s);
        QTest::newRow("no stored session") << true << std::optional<QString>();
    }
    void startWithoutBackendOrSessionSignsOut()
    {
        QFETCH(bool, withClient);
        QFETCH(std::optional<QString>, message);
        SessionFixture f({.signedIn = false, .withClient = withClient});
        f.start();
        QCOMPARE(f.state->phase(), AppState::Phase::signedOut);
        QCOMPARE(f.state->sheets().errorMessage(), message);
        QVERIFY(!f.state->store() && !f.state->monitoring());
        QVERIFY(f.state->phaseDecided());
    }

    void phaseIsSetBeforeTheFirstAnswer()
    {
        SessionFixture f;
        f.server.backend.hold(u"GET /rest/v1/products"_s);
        SharedTask<void> starting = SharedTask<void>::start(f.state->start());
        QCOMPARE(f.state->phase(), AppState::Phase::loading); // empty cache, no download yet
        QCOMPARE(f.state->email(), f.server.email);
        QVERIFY(f.state->monitoring());
        QCOMPARE(f.state->syncStatus(), SyncStatus::syncing());
        QVERIFY(starting.isRunning());
        f.server.backend.release();
        blockingWait(starting.join());
        QCOMPARE(f.state->phase(), AppState::Phase::ready);
        QCOMPARE(f.state->selectedProductID(), std::optional<QUuid>(f.product.id));
    }

    void cachedProductsOpenTheMainWindowOffline()
    {
        SessionFixture f;
        const Product second = f.server.addProduct(u"Beta"_s);
        {
            LocalStore cache(f.server.userID);
            cache.setProducts({f.product, second});
        }
        f.state->setSelectedProductID(second.id); // still exists: kept
        f.goOffline();
        f.start();
        QCOMPARE(f.state->phase(), AppState::Phase::ready);
        QCOMPARE(f.state->selectedProductID(), std::optional<QUuid>(second.id));
        QCOMPARE(f.state->syncStatus(), SyncStatus::offline());
    }

    void firstDownloadDecidesBetweenLoadingAndFirstProduct()
    {
        SessionFixture f({.withProduct = false});
        f.goOffline();
        f.start();
        QCOMPARE(f.state->phase(), AppState::Phase::loading);
        QCOMPARE(f.state->syncStatus(), SyncStatus::offline());
        f.goOnline();
        f.sync(); // "Reintentar"
        QCOMPARE(f.state->phase(), AppState::Phase::needsProduct);
    }

    void welcomeIsShownOncePerUser()
    {
        SessionFixture f;
        QVERIFY(!f.defaults.contains(welcomeKey(f)));
        f.start();
        QVERIFY(f.state->welcome().showingWelcome() && f.state->welcome().welcomeShownThisRun());
        QCOMPARE(f.defaults.boolean(welcomeKey(f)), std::optional<bool>(true)); // at once
        QVERIFY(f.state->welcome().welcomeHidden());
        f.state->welcome().finishWelcome();
        QVERIFY(!f.state->welcome().showingWelcome() && f.state->welcome().welcomePreviewClosed());

        blockingWait(f.state->signOut(false));
        QVERIFY(!f.state->welcome().welcomeShownThisRun());
        QVERIFY(!f.state->welcome().welcomeHidden()); // no session: false, and writes do nothing
        f.state->welcome().setWelcomeHidden(false);
        QCOMPARE(f.defaults.boolean(welcomeKey(f)), std::optional<bool>(true));

        blockingWait(f.state->login().signIn(f.server.email, f.server.password));
        QVERIFY(!f.state->welcome().showingWelcome());
        f.state->welcome().setWelcomeHidden(false);
        QVERIFY(!f.state->welcome().welcomeHidden());
    }

    void deepLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("onUnlinkedProduct");
        QTest::addColumn<AppState::Screen>("screen");
        QTest::addColumn<QString>("openPage"); // "A", "A2" (open before), "B" or none
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("connecting");
        using S = AppState::Screen;
        const S start = S::ideas();
        QTest::newRow("page of this product")
            << u"tavorn://page/{A}"_s << false << start << u"A"_s << u"A"_s << QString() << QString();
        QTest::newRow("page of another product")
            << u"tavorn://page/{B}"_s << false << S::home() << u"B"_s << u"B"_s << QString() << QString();
        QTest::newRow("page not on this machine")
            << u"tavorn://page/{X}"_s << false << start << u"A2"_s << u"A"_s << QString() << QString();
        QTest::newRow("agentes") << u"tavorn://agentes"_s << false << start << u"A2"_s << u"A"_s << u"agentes"_s
                                 << QString();
        QTest::newRow("ia") << u"tavorn://ia"_s << false << start << u"A2"_s << u"A"_s << u"ia"_s << QString();
        QTest::newRow("documentar") << u"tavorn://documentar"_s << false << start << u"A2"_s << u"A"_s
                                    << u"documentar"_s << QString();
        QTest::newRow("tablero closes the page")
            << u"tavorn://tablero"_s << false << S::board() << QString() << u"A"_s << QString() << QString();
        QTest::newRow("produccion, linked to Vercel only")
            << u"tavorn://produccion"_s << false << S::service(Service::vercel) << QString() << u"A"_s << QString()
            << QString();
        QTest::newRow("produccion, nothing linked")
            << u"tavorn://produccion"_s << true << S::connect() << QString() << u"B"_s << QString() << QString();
        QTest::newRow("conectar a design service")
            << u"tavorn://conectar/figma"_s << false << start << u"A2"_s << u"A"_s << QString() << u"figma"_s;
        QTest::newRow("conectar github") << u"tavorn://conectar/github"_s << false << S::connect() << QString()
                                         << u"A"_s << QString() << u"github"_s;
        QTest::newRow("conectar unknown")
            << u"tavorn://conectar/foo"_s << false << S::connect() << QString() << u"A"_s << QString() << QString();
        QTest::newRow("host in capitals")
            << u"tavorn://AGENTES"_s << false << start << u"A2"_s << u"A"_s << QString() << QString();
        QTest::newRow("scheme not checked")
            << u"otra://tablero"_s << false << S::board() << QString() << u"A"_s << QString() << QString();
        QTest::newRow("no host") << u"tavorn:"_s << false << start << u"A2"_s << u"A"_s << QString() << QString();
        QTest::newRow("auth-callback while signed in")
            << u"tavorn://auth-callback?code=abc"_s << false << start << u"A2"_s << u"A"_s << QString() << QString();
    }
    void deepLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, onUnlinkedProduct);
        QFETCH(AppState::Screen, screen);
        QFETCH(QString, openPage);
        QFETCH(QString, product);
        QFETCH(QString, sheet);
        QFETCH(QString, connecting);

        SessionFixture f;
        const QJsonObject vercel{{"vercel_project_id", "prj_1"}};
        blockingWait(f.server.client->update(u"products"_s, f.product.id, vercel));
        const Product b = f.server.addProduct(u"Beta"_s);
        const QUuid pageA = f.server.writePage(SignedInBackend::newPage(f.product.id, u"De A"_s)).id;
        const QUuid pageA2 = f.server.writePage(SignedInBackend::newPage(f.product.id, u"Otra de A"_s)).id;
        const QUuid pageB = f.server.writePage(SignedInBackend::newPage(b.id, u"De B"_s)).id;
        f.start();
        const QHash<QString, QUuid> ids{{u"A"_s, pageA}, {u"A2"_s, pageA2}, {u"B"_s, pageB}};
        const QHash<QString, QUuid> productIDs{{u"A"_s, f.product.id}, {u"B"_s, b.id}};
        if (onUnlinkedProduct)
            f.state->setSelectedProductID(b.id);
        f.state->setScreen(AppState::Screen::ideas());
        f.state->setSelectedPageID(onUnlinkedProduct ? pageB : pageA2);
        QSignalSpy activated(f.state.get(), &AppState::activationRequested);

        link.replace(u"{A}"_s, Uuid::lower(pageA)).replace(u"{B}"_s, Uuid::lower(pageB));
        link.replace(u"{X}"_s, Uuid::lower(QUuid::createUuid()));
        blockingWait(f.state->handle(link));

        QCOMPARE(f.state->screen(), screen);
        QCOMPARE(f.state->selectedPageID(), openPage.isEmpty() ? std::optional<QUuid>() : ids.value(openPage));
        QCOMPARE(f.state->selectedProductID(), std::optional<QUuid>(productIDs.value(product)));
        QCOMPARE(f.state->sheets().showingAgentAccess(), sheet == u"agentes"_s);
        QCOMPARE(f.state->sheets().showingAISettings(), sheet == u"ia"_s);
        QCOMPARE(f.state->sheets().showingDocumentWithAI(), sheet == u"documentar"_s);
        QCOMPARE(f.state->sheets().connecting(), Service::fromRawValue(connecting));
        QCOMPARE(activated.size(), link.contains(u"auth-callback"_s) ? 1 : 0);
        QCOMPARE(f.state->phase(), AppState::Phase::ready);
    }

    void signInLinkCompletesAgainstTheBackend()
    {
        SessionFixture f({.signedIn = false});
        f.start();
        QCOMPARE(f.state->phase(), AppState::Phase::signedOut);
        f.state->sheets().setErrorMessage(u"previo"_s);

        blockingWait(f.state->login().sendMagicLink(f.server.email));
        QCOMPARE(f.state->phase(), AppState::Phase::signedOut);
        QCOMPARE(f.state->sheets().errorMessage(), std::optional<QString>(u"previo"_s));
        QNetworkAccessManager browser;
        const QUrl callback
            = blockingWait(redirectTarget(browser, QUrl(f.server.backend.latestMailTo(f.server.email)->link)));
        QVERIFY2(callback.toString().startsWith(u"tavorn://auth-callback?"_s), qPrintable(callback.toString()));
        QVERIFY(QUrlQuery(callback).hasQueryItem(u"code"_s));

        QSignalSpy activated(f.state.get(), &AppState::activationRequested);
        blockingWait(f.state->handle(callback.toString()));
        QCOMPARE(activated.size(), 1);
        QVERIFY(!f.state->sheets().errorMessage());
        QCOMPARE(f.state->phase(), AppState::Phase::ready);
        QCOMPARE(f.state->email(), f.server.email);
        QVERIFY(f.state->hasDownloaded());

        blockingWait(f.state->handle(callback.toString())); // again, signed in: only comes to the front
        QCOMPARE(activated.size(), 2);
        QVERIFY(!f.state->sheets().errorMessage());
    }

    void refusedSignInLinkLeavesItsMessage()
    {
        SessionFixture f({.signedIn = false});
        f.start();
        f.keychain.save("verificador-pendiente", u"pkce-verifier"_s);
        blockingWait(f.state->handle(u"tavorn://auth-callback?code=no-existe"_s));
        QCOMPARE(f.state->phase(), AppState::Phase::signedOut);
        QVERIFY(f.state->sheets().errorMessage() && !f.state->sheets().errorMessage()->isEmpty());
    }

    void linkOfAColdStartWaitsForThePhase()
    {
        SessionFixture f({.signedIn = false});
        blockingWait(f.state->login().sendMagicLink(f.server.email));
        QNetworkAccessManager browser;
        const QUrl callback
            = blockingWait(redirectTarget(browser, QUrl(f.server.backend.latestMailTo(f.server.email)->link)));

        // The link arrives while the window is still starting: the phase is
        // "loading" only because nothing has looked at the session yet.
        SharedTask<void> link = SharedTask<void>::start(f.state->handle(callback.toString()));
        SharedTask<void> boardLink = SharedTask<void>::start(f.state->handle(u"tavorn://tablero"_s));
        // Acting before the phase is known, either link would be done
        // already: neither needs a request while the phase is "loading".
        QVERIFY(link.isRunning() && boardLink.isRunning());
        QCOMPARE(f.state->phase(), AppState::Phase::loading);

        f.start();
        blockingWait(link.join());
        blockingWait(boardLink.join());
        QCOMPARE(f.state->phase(), AppState::Phase::ready);
        QCOMPARE(f.state->screen(), AppState::Screen::board());
    }

    void signInActionsWithoutBackendDoNothing()
    {
        SessionFixture f({.signedIn = false, .withClient = false});
        f.server.backend.clearRequestLog();
        f.state->sheets().setErrorMessage(u"previo"_s);
        try {
            blockingWait(f.state->login().signIn(f.server.email, f.server.password));
            QFAIL("signed in without a backend");
        } catch (const SupabaseError &error) {
            QCOMPARE(error.kind(), SupabaseError::Case::notConfigured);
        }
        QVERIFY_THROWS_EXCEPTION(SupabaseError,
                                 blockingWait(f.state->login().signUp(f.server.email, f.server.password)));
        f.state->login().signInWithGitHub();
        QVERIFY(f.opened.isEmpty());
        QCOMPARE(f.state->sheets().errorMessage(), std::optional<QString>(u"previo"_s));
        QVERIFY(blockingWait(f.state->login().enabledSignInProviders()).isEmpty());
        QVERIFY(f.server.backend.requestLog().entries().isEmpty());
    }

    void signInActionsAgainstTheBackend()
    {
        SessionFixture f({.signedIn = false});
        f.start();
        f.state->sheets().setErrorMessage(u"previo"_s);

        try {
            blockingWait(f.state->login().signIn(f.server.email, u"otra-clave-larga"_s));
            QFAIL("a wrong password was accepted");
        } catch (const SupabaseError &error) {
            QCOMPARE(error.message(), u"Correo o contraseña incorrectos."_s);
        }
        QCOMPARE(f.state->sheets().errorMessage(), std::optional<QString>(u"previo"_s));
        QCOMPARE(f.state->phase(), AppState::Phase::signedOut);

        f.server.backend.setAutoConfirm(false);
        QVERIFY(!blockingWait(f.state->login().signUp(u"nueva@example.com"_s, u"una-clave-larga-2"_s)));
        QCOMPARE(f.state->phase(), AppState::Phase::signedOut);
        QCOMPARE(f.state->sheets().errorMessage(), std::optional<QString>(u"previo"_s));

        f.server.backend.enableProvider(u"github"_s);
        QVERIFY(blockingWait(f.state->login().enabledSignInProviders()).contains(u"github"_s));
        f.state->login().signInWithGitHub();
        QVERIFY(!f.state->sheets().errorMessage());
        QCOMPARE(f.opened.size(), 1);
        QCOMPARE(f.opened.first().path(), u"/auth/v1/authorize"_s);
        QCOMPARE(QUrlQuery(f.opened.first()).queryItemValue(u"provider"_s), u"github"_s);

        f.state->sheets().setErrorMessage(u"previo"_s);
        blockingWait(f.state->login().sendMagicLink(f.server.email));
        blockingWait(
            f.state->login().verifyEmailCode(f.server.email, f.server.backend.latestMailTo(f.server.email)->code));
        QVERIFY(!f.state->sheets().errorMessage());
        QCOMPARE(f.state->phase(), AppState::Phase::ready);
        QVERIFY(f.state->hasDownloaded()); // returned after the first sync

        blockingWait(f.state->signOut(false));
        f.server.backend.setAutoConfirm(true);
        QVERIFY(blockingWait(f.state->login().signUp(u"otra@example.com"_s, u"una-clave-larga-3"_s)));
        QCOMPARE(f.state->email(), u"otra@example.com"_s);
        QCOMPARE(f.state->phase(), AppState::Phase::needsProduct);
    }

    // The Anthropic key, the month's spending and the cap are one user's:
    // the next person to sign up on this desktop starts without them, and
    // the first user finds them again on signing back in.
    void theAnthropicKeyStaysWithItsUser()
    {
        servicestubs::ServiceStubs stubs;
        QVERIFY(stubs.start());
        const QString key = u"sk-ant-api03-de-ana-1234"_s;
        stubs.anthropic().setApiKey(key);
        SessionFixture f;
        f.start();
        AIState &ai = f.state->ai();
        ai.setAnthropicAPI(AnthropicAPI::at(stubs.baseUrl(u"anthropic"_s).toString() + u"/v1"_s));
        blockingWait(ai.connectAnthropic(key));
        ai.setMonthSpent(3.5);
        ai.setMonthlyCap(40);

        blockingWait(f.state->signOut(false));
        QCOMPARE(ai.anthropicKey(), std::nullopt);
        QCOMPARE(ai.anthropicKeyHint(), std::nullopt);
        QVERIFY(blockingWait(f.state->login().signUp(u"berta@example.com"_s, u"una-clave-larga-4"_s)));
        QCOMPARE(f.state->email(), u"berta@example.com"_s);
        QCOMPARE(ai.anthropicKey(), std::nullopt);
        QCOMPARE(ai.anthropicKeyHint(), std::nullopt);
        QVERIFY(!ai.pmReady());
        QCOMPARE(ai.monthSpent(), 0.0);
        QCOMPARE(ai.monthlyCap(), 5.0);
        ai.setMonthlyCap(10);

        blockingWait(f.state->signOut(false));
        blockingWait(f.state->login().signIn(f.server.email, f.server.password));
        QCOMPARE(ai.anthropicKey(), std::optional<QString>(key));
        QCOMPARE(ai.anthropicKeyHint(), std::optional<QString>(u"…1234"_s));
        QCOMPARE(ai.monthSpent(), 3.5);
        QCOMPARE(ai.monthlyCap(), 40.0);
    }
};

TAVORN_TEST_MAIN(SessionTest)
#include "tst_session.moc"
