// A long scripted session: hundreds of edits on dozens of pages while the
// backend fails, drops connections, holds answers, changes rows and lets
// sessions expire, with passes started by the debounce and by explicit
// calls. However it goes, no edit may be lost: at the end every page's text
// on the server is the last text typed here.
#include "TavornTest.h"

#include "SessionFixture.h"
#include "app/LoginState.h"
#include "app/SheetRequests.h"
#include "backend/PushRefusals.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;
using namespace std::chrono_literals;

namespace {

constexpr int localPages = 40;
constexpr int remotePages = 15;
constexpr int edits = 520;

const QString syncPage = u"POST /rest/v1/rpc/sync_page"_s;

struct Run
{
    SessionFixture f;
    QRandomGenerator random{20261226};
    QHash<QUuid, QString> expected; // the last text typed per page
    QSet<QUuid> deleted;
    int holding = 0; // steps left before held answers are released
    int offline = 0; // steps left before connections work again
    int refusing = 0; // steps left before the refused page is accepted again
    QMap<QString, int> faultsInjected;

    // Lets requests travel and answers arrive for a moment (QTest::qWait
    // sleeps in steps of 10 ms, too coarse for hundreds of steps).
    static void breathe()
    {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }

    void settle()
    {
        QElapsedTimer waited;
        waited.start();
        while (f.state->syncTask() && waited.elapsed() < 20000)
            breathe();
        QVERIFY(!f.state->syncTask());
    }

    QUuid anyPage()
    {
        const QList<QUuid> ids = expected.keys();
        return ids[random.bounded(qsizetype(ids.size()))];
    }

    void edit(int n)
    {
        const QUuid id = anyPage();
        const QString text = u"# Página\n\nedición %1 de %2\n"_s.arg(n).arg(Uuid::lower(id).left(8));
        const std::optional<QString> title
            = random.bounded(10) == 0 ? std::optional<QString>(u"Título %1"_s.arg(n)) : std::nullopt;
        f.state->saveLocal(id, title, text);
        expected[id] = text;
    }

    void sessionRejected()
    {
        // Nothing else in the way, so that the next request meets the refusal.
        f.server.backend.release();
        f.server.backend.faults().clear();
        f.server.backend.clearSyncPageScript();
        holding = offline = refusing = 0;
        f.server.backend.expireAccessTokens();
        f.server.backend.revokeRefreshTokens();
        for (int i = 0; i < 3 && f.state->phase() != AppState::Phase::signedOut; ++i) {
            blockingWait(f.state->sync());
            settle();
        }
        QCOMPARE(f.state->phase(), AppState::Phase::signedOut);
        QCOMPARE(f.state->sheets().errorMessage(),
                 std::optional<QString>(u"Tu sesión ha caducado. Vuelve a entrar."_s));
        ++faultsInjected[u"sesión rechazada"_s];
        blockingWait(f.state->login().signIn(f.server.email, f.server.password)); // sends what was kept
        blockingWait(f.server.client->signIn(f.server.email, f.server.password));
    }

    void injectFault()
    {
        auto &backend = f.server.backend;
        switch (random.bounded(8)) {
        case 0:
            backend.faults().failNext(syncPage, 500);
            ++faultsInjected[u"sync_page 500"_s];
            break;
        case 1:
            if (offline == 0) {
                f.goOffline();
                offline = 1 + int(random.bounded(6));
                ++faultsInjected[u"sin conexión"_s];
            }
            break;
        case 2:
            if (holding == 0) {
                backend.hold(random.bounded(2) ? syncPage : u"GET /rest/v1/pages"_s);
                holding = 1 + int(random.bounded(8));
                ++faultsInjected[u"respuesta retenida"_s];
            }
            break;
        case 3:
            backend.faults().failNext(u"GET /rest/v1/pages"_s, 503);
            ++faultsInjected[u"lista 503"_s];
            break;
        case 4:
            backend.expireAccessTokens(); // refreshed on the way
            ++faultsInjected[u"token caducado"_s];
            break;
        case 5:
            backend.rewriteNextSyncPage(Uuid::lower(anyPage()), QJsonObject{{"title", "Cambiado en el servidor"}});
            ++faultsInjected[u"fila cambiada"_s];
            break;
        case 6:
            if (refusing == 0) {
                backend.failSyncPage(Uuid::lower(anyPage()), 400);
                refusing = 1 + int(random.bounded(10));
                ++faultsInjected[u"página rechazada"_s];
            }
            break;
        case 7:
            backend.faults().dropNext(u"/rest/v1/*"_s);
            ++faultsInjected[u"conexión cortada"_s];
            break;
        }
    }

    void countDown()
    {
        if (holding > 0 && --holding == 0)
            f.server.backend.release();
        if (offline > 0 && --offline == 0)
            f.server.backend.faults().clear();
        if (refusing > 0 && --refusing == 0)
            f.server.backend.clearSyncPageScript();
    }
};

} // namespace

class SyncReliabilityTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noEditIsLost()
    {
        Run run;
        SessionFixture &f = run.f;
        for (int i = 0; i < remotePages; ++i) {
            const LocalPage page
                = SignedInBackend::newPage(f.product.id, u"Remota %1"_s.arg(i), u"texto remoto %1"_s.arg(i));
            f.server.writePage(page);
            run.expected.insert(page.id, page.content);
        }
        f.start();
        for (int i = 0; i < localPages; ++i) {
            const QSet<QUuid> before(f.store().pages().keyBegin(), f.store().pages().keyEnd());
            f.state->createPage(PageKind::allCases()[i % 4]);
            for (const QUuid &id : f.store().pages().keys()) {
                if (!before.contains(id))
                    run.expected.insert(id, f.page(id).content);
            }
        }
        QCOMPARE(run.expected.size(), localPages + remotePages);

        for (int n = 0; n < edits; ++n) {
            run.edit(n);
            if (run.random.bounded(6) == 0)
                run.injectFault();
            if (n % 130 == 65)
                run.sessionRejected();
            if (n % 100 == 50) {
                const QUuid gone = run.anyPage();
                f.state->deletePage(gone);
                run.expected.remove(gone);
                run.deleted.insert(gone);
            }
            if (run.random.bounded(8) == 0)
                SharedTask<void>::start(f.state->sync()); // "Sincronizar ahora"
            f.clock.advance(std::chrono::milliseconds(run.random.bounded(2600))); // the debounce may fire
            run.breathe();
            run.countDown();
            QVERIFY(f.state->store()); // edits always have somewhere to go
        }

        // The faults end; the next passes bring both sides together.
        f.server.backend.release();
        f.goOnline();
        f.server.backend.clearSyncPageScript();
        f.clock.advance(PushRefusals::longestWait); // a page refused for good waits no longer
        for (int i = 0; i < 5 && f.state->pendingCount() > 0; ++i) {
            run.settle();
            blockingWait(f.state->sync());
        }
        run.settle();
        blockingWait(f.state->sync()); // one clean pass downloads the last server rows

        QVERIFY2(run.faultsInjected.size() >= 6, qPrintable(QStringList(run.faultsInjected.keys()).join(u", ")));
        QCOMPARE(f.state->pendingCount(), 0);
        QCOMPARE(f.state->syncStatus(), SyncStatus::idle());
        QHash<QUuid, QJsonObject> server;
        for (const QJsonValue &row : f.server.backend.allRows(u"pages"_s)) {
            const QJsonObject object = row.toObject();
            server.insert(*Uuid::parse(object.value(u"id"_s).toString()), object);
        }
        QCOMPARE(server.size(), run.expected.size()); // none lost, none duplicated, deletions gone
        QCOMPARE(f.store().pages().size(), run.expected.size());
        for (auto it = run.expected.cbegin(); it != run.expected.cend(); ++it) {
            QVERIFY2(server.contains(it.key()), qPrintable(Uuid::lower(it.key())));
            const LocalPage local = f.page(it.key());
            QCOMPARE(server.value(it.key()).value(u"content"_s).toString(), it.value());
            QCOMPARE(local.content, it.value());
            QCOMPARE(local.title, server.value(it.key()).value(u"title"_s).toString());
            QVERIFY(!local.dirty);
        }
        for (const QUuid &id : std::as_const(run.deleted))
            QVERIFY(!server.contains(id) && !f.store().pages().contains(id));
    }
};

TAVORN_TEST_MAIN(SyncReliabilityTest)
#include "tst_syncreliability.moc"
