/*
 * Checks which events become desktop notices, with what text, and where a click on one leads,
 * using a fake notification server on the session bus. Figma comments, production snapshots and
 * ended jobs are fed into the state, which posts through a DesktopNotificationCenter; the ids of
 * comments and deployments already seen are kept in the defaults under "notifiedEvents". A click
 * comes back as the center's activated signal with an info map, which the visits state or the app
 * delegate turns into a product and a screen. Posts arrive asynchronously, so the tests wait for
 * the bus before they count them.
 */
#include "TavornTest.h"

#include "BlockingWait.h"
#include "FakeNotificationServer.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "app/AppDelegate.h"
#include "design/DesignState.h"
#include "home/VisitsState.h"
#include "platform/DesktopNotificationCenter.h"
#include "platform/Uuid.h"
#include "services/connections/ConnectionsState.h"
#include "services/production/ProductionState.h"

#include <QSignalSpy>

using namespace tavorn;
using namespace tavorn::test;
using namespace Qt::StringLiterals;

namespace {

// Without a frame the comment carries no clientMeta at all, which is how a reply that must look to
// its parent is made.
FigmaComment comment(const QString &id, const QString &handle, const QString &message,
                     std::optional<QString> frame = std::nullopt, std::optional<QString> parent = std::nullopt)
{
    FigmaComment made;
    made.id = id;
    made.user.handle = handle;
    made.message = message;
    made.createdAt = QDateTime::currentDateTimeUtc();
    made.parentID = std::move(parent);
    if (frame)
        made.clientMeta = FigmaComment::Meta{frame, std::nullopt};
    return made;
}

// A file "Checkout" whose page holds the frame "Pago" (id 1:2).
FigmaFile checkoutFile(const QString &key)
{
    FigmaFile file;
    file.key = key;
    file.name = u"Checkout"_s;
    file.version = u"7"_s;
    file.pages = {FigmaPage{u"0:1"_s, u"Página"_s, {FigmaFrame{u"1:2"_s, u"Pago"_s, 100, 100}}}};
    return file;
}

} // namespace

class NotificationsTest : public QObject
{
    Q_OBJECT

    struct Fixture : StateFixture
    {
        // Members are built in the order they are declared, so the server exists before the center
        // that posts to it.
        FakeNotificationServer server;
        DesktopNotificationCenter center;
        Product product;
        const QString key = u"KEY1"_s;

        Fixture()
        {
            product = makeProduct(u"Alfa"_s);
            product.figmaFiles = {FigmaFileRef{key, u"Checkout"_s}};
            openStore({product, makeProduct(u"Beta"_s)});
            // Beta is selected while the Figma file belongs to Alfa, so a click on one of Alfa's
            // notices has to switch product for the checks to pass.
            state.setSelectedProductID(state.products().at(1).id);
            state.visits().setNotificationCenter(&center);
        }

        void loadComments(const QList<FigmaComment> &comments)
        {
            // The comments go into the design state first, and only then is the notice check asked
            // for by key. Each call replaces the whole set of files, so a test passes the full
            // list of comments every time, as a reload would.
            DesignState::FilesByKey files;
            files.insert(key, DesignFileState{checkoutFile(key), comments, {}, {}, {}, {}, false});
            state.design().setDesign(files);
            state.visits().notifyDesign(key);
        }

        // Read straight from the defaults, so the tests see what is stored and in which order,
        // oldest first.
        QStringList recorded() const { return defaults.stringList(u"notifiedEvents"_s); }

        // Waits until the server has every post this process sent.
        bool settled() { return FakeNotificationServer::busRoundTrip() && FakeNotificationServer::busRoundTrip(); }
    };

private Q_SLOTS:
    void firstDeliveryPrimesThenFiveOfEightArePosted()
    {
        Fixture f;
        // Without a bus no post could arrive; this says so at once instead of letting a later
        // count time out.
        QVERIFY2(f.server.isRegistered(), "needs a session bus");
        f.loadComments({comment(u"c1"_s, u"ana"_s, u"Hola"_s)});
        // A zero count proves nothing while a post may still be on its way, so the bus is settled
        // before counting.
        QVERIFY(f.settled());
        QCOMPARE(f.server.calls().size(), 0);
        QCOMPARE(f.recorded(), QStringList{u"figma:c1"_s});

        QList<FigmaComment> comments{comment(u"c1"_s, u"ana"_s, u"Hola"_s)};
        // c1 is already recorded, so c2 to c9 are the eight fresh ones. Five are posted, c2 to c6,
        // in list order.
        for (int i = 2; i <= 9; ++i)
            comments.append(comment(u"c%1"_s.arg(i), u"ana"_s, u"Mensaje %1"_s.arg(i)));
        f.loadComments(comments);
        QTRY_COMPARE(f.server.calls().size(), 5);
        // The wait above ends as soon as the fifth post arrives; settling and counting again would
        // catch a sixth.
        QVERIFY(f.settled());
        QCOMPARE(f.server.calls().size(), 5);
        QCOMPARE(f.server.calls().first().summary, u"Comentario nuevo en Figma"_s);
        QCOMPARE(f.server.calls().first().body, u"Checkout\nana: Mensaje 2"_s);
        QCOMPARE(f.server.calls().last().body, u"Checkout\nana: Mensaje 6"_s);
        // All nine ids are recorded, c7 to c9 too though they were never posted, so the next load
        // does not bring them up as fresh.
        QCOMPARE(f.recorded().size(), 9);

        f.loadComments(comments); // nothing fresh: nothing posted or written
        QVERIFY(f.settled());
        QCOMPARE(f.server.calls().size(), 5);
    }

    void rememberedIdsStopAtOneThousand()
    {
        Fixture f;
        QStringList known;
        // 998 old ids and 5 new ones make 1003. The list is cut to 1000 from its old end: old:0 to
        // old:2 go, old:3 becomes the first and figma:n4 the last.
        for (int i = 0; i < 998; ++i)
            known.append(u"old:%1"_s.arg(i));
        f.defaults.setValue(u"notifiedEvents"_s, known);
        QList<FigmaComment> comments;
        for (int i = 0; i < 5; ++i)
            comments.append(comment(u"n%1"_s.arg(i), u"ana"_s, u"Nuevo"_s));
        f.loadComments(comments);
        // Read with no wait in between: the ids are stored by the time the notice check returns.
        // The bus plays no part here, so its registration is not checked.
        const QStringList recorded = f.recorded();
        QCOMPARE(recorded.size(), 1000);
        QCOMPARE(recorded.first(), u"old:3"_s);
        QCOMPARE(recorded.last(), u"figma:n4"_s);
    }

    // Production's first load of a run primes; a later failed deployment is
    // posted once, also when later loads bring it again.
    void productionEventsArePostedOnce()
    {
        Fixture f;
        QVERIFY2(f.server.isRegistered(), "needs a session bus");
        f.state.visits().setNotifications(true);
        auto failedDeployment = [](const QString &uid) {
            ProductionSnapshot snapshot;
            VercelDeployment deployment;
            deployment.uid = uid;
            deployment.state = u"ERROR"_s;
            snapshot.vercel = VercelState{u"web"_s, {deployment}};
            return snapshot;
        };
        // The signal is emitted by hand in place of a real load. d1 is recorded without a notice,
        // d2 is posted, and the second d2 is already known.
        Q_EMIT f.state.production().productionLoaded(f.product, failedDeployment(u"d1"_s));
        Q_EMIT f.state.production().productionLoaded(f.product, failedDeployment(u"d2"_s));
        Q_EMIT f.state.production().productionLoaded(f.product, failedDeployment(u"d2"_s));
        QTRY_COMPARE(f.server.calls().size(), 1);
        QVERIFY(f.settled());
        QCOMPARE(f.server.calls().size(), 1);
        QCOMPARE(f.server.calls().first().summary, u"El último despliegue de la web ha fallado"_s);
        const QString product = Uuid::upper(f.product.id);
        // A deployment's id starts with its product's UUID in upper case, which keeps the events
        // of two products apart.
        QCOMPARE(f.recorded(), (QStringList{product + u":vercel-failed-d1"_s, product + u":vercel-failed-d2"_s}));

        // The spy has to listen before the click, since the signal comes back over the bus and is
        // not repeated.
        QSignalSpy activated(&f.center, &NotificationCenter::activated);
        f.server.click(1);
        QVERIFY(activated.wait(2000));
        const QVariantMap info = activated.first().first().toMap();
        QCOMPARE(info.value(u"service"_s).toString(), u"vercel"_s);
        // The map from the notice is all that is passed on: it must name both the product, to move
        // from Beta to Alfa, and the service whose screen opens.
        blockingWait(f.state.visits().openNotification(info));
        QCOMPARE(f.state.selectedProductID(), f.product.id);
        QCOMPARE(f.state.screen(), AppScreen::service(Service::vercel));
    }

    // A reply without a frame of its own takes its parent's, and a click on
    // its notice, through the delegate, opens the file at that frame.
    void clickOnFigmaNoticeOpensTheDesignScreen()
    {
        Fixture f;
        QVERIFY2(f.server.isRegistered(), "needs a session bus");
        // Makes "yo" the signed-in person, so the comment "mine" is their own and gives no notice.
        f.state.connections().setFigmaLogin(u"yo"_s);
        AppDelegate delegate;
        delegate.setState(&f.state);
        connect(&f.center, &NotificationCenter::activated, &delegate, &AppDelegate::notificationClicked);
        QSignalSpy forward(&delegate, &AppDelegate::activationRequested);

        // An empty first load is enough to prime: the comments of the next one count as fresh,
        // although no id has been recorded yet.
        f.loadComments({});
        QList<FigmaComment> comments{comment(u"root"_s, u"ana"_s, u"¿Y el botón?"_s, u"1:2"_s),
                                     comment(u"mine"_s, u"yo"_s, u"Lo miro"_s, u"1:2"_s),
                                     comment(u"reply"_s, u"bea"_s, u"Mejor azul"_s, std::nullopt, u"root"_s),
                                     comment(u"gone"_s, u"ana"_s, u"Sin marco"_s, u"9:9"_s)};
        // Of the four comments two are posted: root is resolved and mine is the person's own. The
        // reply still takes frame 1:2 from the resolved root, while 9:9 is not in the file, so
        // that notice names the file alone.
        comments[0].resolvedAt = QDateTime::currentDateTimeUtc();
        f.loadComments(comments);
        QTRY_COMPARE(f.server.calls().size(), 2);
        QCOMPARE(f.server.calls()[0].summary, u"Respuesta en Figma"_s);
        QCOMPARE(f.server.calls()[0].body, u"Checkout · Pago\nbea: Mejor azul"_s);
        QCOMPARE(f.server.calls()[1].body, u"Checkout\nana: Sin marco"_s);

        QVERIFY(f.settled());
        // Puts another frame in place first, so the last check passes only if the click itself
        // sets 1:2.
        f.state.setDesignFrame(u"otro"_s);
        f.server.click(1);
        QTRY_COMPARE(f.state.screen(), AppScreen::design(f.key));
        QCOMPARE(forward.count(), 1);
        QCOMPARE(f.state.selectedProductID(), f.product.id);
        QCOMPARE(f.state.designFrame(), std::optional(u"1:2"_s));
    }

    // A job's notice, clicked on the bus, brings Tavorn forward and opens
    // what the job was about: the page it reviewed, or the home that asked
    // for it, in the product it ran for.
    void clickOnAJobNoticeOpensWhatItWasAbout()
    {
        Fixture f;
        QVERIFY2(f.server.isRegistered(), "needs a session bus");
        AppDelegate delegate;
        delegate.setState(&f.state);
        connect(&f.center, &NotificationCenter::activated, &delegate, &AppDelegate::notificationClicked);
        QSignalSpy forward(&delegate, &AppDelegate::activationRequested);
        AIState &ai = f.state.ai();
        // The fixture gave the center to the visits state only; the AI state posts its job notices
        // through its own pointer.
        ai.setNotificationCenter(&f.center);
        f.state.visits().setNotificationsEnabled(true);
        const QUuid beta = f.state.products().at(1).id;
        const LocalPage spec = f.addPage(beta, PageKind::spec, u"Exportar"_s);
        const auto ended = [&ai](const QString &title, const QString &screen) {
            // The result is dereferenced unchecked, so the job has to be accepted. Each one is
            // marked as no longer running before its notice is sent and before the next job
            // begins.
            const quint64 job = *ai.beginPMJob(title, std::nullopt, PMJobOrigin{screen, {}, std::nullopt});
            ai.changePMJob(job, [](PMJob &shown) { shown.running = false; });
            ai.notifyPM(u"Tavorn ha terminado"_s, title);
        };
        ended(u"Revisar S-1"_s, PMJobOrigin::page(spec.id));
        ended(u"Buscar avisos"_s, PMJobOrigin::home(beta));
        QTRY_COMPARE(f.server.calls().size(), 2);
        QVERIFY(FakeNotificationServer::busRoundTrip());

        // Back to Alfa and its board before each click, so that both the product and the screen
        // have to change.
        f.state.setSelectedProductID(f.product.id);
        f.state.show(AppScreen::board());
        f.server.click(1);
        QTRY_COMPARE(f.state.selectedPageID(), std::optional<QUuid>(spec.id));
        QCOMPARE(f.state.selectedProductID(), std::optional<QUuid>(beta));
        QCOMPARE(forward.count(), 1);

        f.state.setSelectedProductID(f.product.id);
        f.state.show(AppScreen::board());
        // Notices are numbered from 1 in the order they were posted: this is the one for "Buscar
        // avisos", whose origin is Beta's home.
        f.server.click(2);
        QTRY_COMPARE(f.state.screen(), AppScreen::home());
        QCOMPARE(f.state.selectedProductID(), std::optional<QUuid>(beta));
        QCOMPARE(forward.count(), 2);
    }

    void openingNeedsAKnownProduct_data()
    {
        // In each row the product is absent, unreadable, unknown or of the wrong type. Three of
        // them name a valid service, which must not open by itself.
        QTest::addColumn<QVariantMap>("info");
        QTest::newRow("no product") << QVariantMap{{u"service"_s, u"vercel"_s}};
        QTest::newRow("not a UUID") << QVariantMap{{u"product"_s, u"abc"_s}, {u"service"_s, u"vercel"_s}};
        QTest::newRow("unknown product") << QVariantMap{{u"product"_s, QUuid::createUuid().toString()},
                                                        {u"service"_s, u"vercel"_s}};
        QTest::newRow("not a string") << QVariantMap{{u"product"_s, 12}};
    }

    void openingNeedsAKnownProduct()
    {
        QFETCH(QVariantMap, info);
        Fixture f;
        const auto before = f.state.selectedProductID();
        // The board is shown first because a known product with an unusable service lands on the
        // home; staying on the board shows that nothing was opened.
        f.state.show(AppScreen::board());
        blockingWait(f.state.visits().openNotification(info));
        QCOMPARE(f.state.selectedProductID(), before);
        QCOMPARE(f.state.screen(), AppScreen::board());
    }

    void unknownServiceOnlySwitchesProduct()
    {
        Fixture f;
        blockingWait(
            f.state.visits().openNotification({{u"product"_s, Uuid::upper(f.product.id)}, {u"service"_s, u"nada"_s}}));
        // The product is dealt with apart from the service: Alfa is selected even though "nada"
        // names no service, and the home shows.
        QCOMPARE(f.state.selectedProductID(), f.product.id);
        QCOMPARE(f.state.screen(), AppScreen::home());
    }
};

TAVORN_TEST_MAIN(NotificationsTest)
#include "tst_notifications_dbus.moc"
