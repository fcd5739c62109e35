/*
 * Runs the product actions of AppState against a test backend whose requests can be made to fail:
 * create, update, set a logo, select and delete. The actions are coroutines, so blockingWait runs
 * one to its end and failureOf takes the message and status code of one that fails. A failed
 * request has to leave the local products as they were, and one lost for want of a connection
 * carries the code 0. Faults set with dropAlways are cleared before the steps that need the
 * backend again.
 */
#include "TavornTest.h"

#include "BackendFixture.h"
#include "backend/SupabaseError.h"
#include "platform/Uuid.h"
#include "services/production/ProductionState.h"

#include <QImage>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

// QImage leaves new pixels uninitialised, so the fill gives every picture of one size the same
// content.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

} // namespace

class ProductActionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void createProductSelectsItAndMakesThePhaseReady()
    {
        BackendFixture f;
        f.state->setPhase(AppState::Phase::needsProduct);
        blockingWait(f.state->createProduct(u"Alfa"_s, u"alfa"_s, u"🚀"_s));
        // A second product shows that the selection moves to the newest one instead of staying on
        // the first.
        blockingWait(f.state->createProduct(u"Beta"_s, u"beta"_s, u"🧪"_s));
        QCOMPARE(f.store().products().size(), 2);
        const Product beta = f.store().products().last();
        QCOMPARE(beta.name, u"Beta"_s);
        QCOMPARE(f.state->selectedProductID(), beta.id);
        QCOMPARE(f.state->phase(), AppState::Phase::ready);
        // Kept on disk as the backend returned it.
        QCOMPARE(LocalStore(f.userID).products().last(), beta);
    }

    // Goes through the failures in turn, with one product already in place: a taken address, no
    // connection, no workspace and no store. After the first three, the product list and the
    // selection have to be what they were.
    void createProductErrors()
    {
        BackendFixture f;
        blockingWait(f.state->createProduct(u"Alfa"_s, u"alfa"_s, u"🚀"_s));
        const auto selected = f.state->selectedProductID();

        // The name is new and only the address "alfa" repeats, so the conflict comes from the
        // address.
        QCOMPARE(failureOf(f.state->createProduct(u"Otra"_s, u"alfa"_s, u"x"_s)),
                 std::make_pair(u"Esa dirección ya está cogida. Prueba otra."_s, 409));

        f.backend.faults().dropAlways(u"POST /rest/v1/products"_s);
        QCOMPARE(failureOf(f.state->createProduct(u"Beta"_s, u"beta"_s, u"x"_s)),
                 std::make_pair(u"Crear un producto necesita conexión a internet."_s, 0));
        f.backend.faults().clear();

        // The request itself succeeds with an empty list. The 404 below is thus not the status of
        // this answer, but what createProduct reports when it finds no workspace.
        f.backend.faults().failNext(u"GET /rest/v1/workspaces"_s, 200, QByteArrayLiteral("[]"),
                                    QByteArrayLiteral("application/json"));
        // Counted beforehand to show that createProduct stops at the missing workspace and sends
        // no insert.
        const qsizetype inserts = f.requests(u"POST"_s, u"/rest/v1/products"_s);
        QCOMPARE(failureOf(f.state->createProduct(u"Beta"_s, u"beta"_s, u"x"_s)),
                 std::make_pair(u"No encuentro tu workspace. Vuelve a entrar."_s, 404));
        QCOMPARE(f.requests(u"POST"_s, u"/rest/v1/products"_s), inserts);

        QCOMPARE(f.store().products().size(), 1);
        QCOMPARE(f.state->selectedProductID(), selected);

        f.state->setStore(nullptr);
        // Only the message is compared here, not the code.
        QCOMPARE(failureOf(f.state->createProduct(u"Beta"_s, u"beta"_s, u"x"_s)).first,
                 u"Falta configurar Supabase en la app."_s);
    }

    void updateAndLogo()
    {
        BackendFixture f;
        blockingWait(f.state->createProduct(u"Alfa"_s, u"alfa"_s, u"🚀"_s));
        const QUuid id = f.store().products().first().id;

        blockingWait(f.state->updateProduct(id, u"Alfa 2"_s, u"🛸"_s));
        QCOMPARE(f.store().products().first().name, u"Alfa 2"_s);
        QCOMPARE(f.store().products().first().icon, u"🛸"_s);

        blockingWait(f.state->setProductLogo(id, picture(300, 200)));
        // A missing logo becomes an empty string, which fails the checks below instead of reading
        // an empty optional.
        const QString first = f.store().products().first().logoURL.value_or(QString());
        blockingWait(f.state->setProductLogo(id, picture(64, 64)));
        const QString second = f.store().products().first().logoURL.value_or(QString());
        QVERIFY2(first.contains(u"/logos/"_s + Uuid::lower(id) + u'/'), qPrintable(first));
        QVERIFY(first.endsWith(u".png"_s));
        // Each upload needs its own address, even for the same product.
        QVERIFY(second != first);

        const qsizetype uploads = f.uploads();
        // An empty image and nullopt mean different things: the first is an error, the second
        // removes the logo.
        QCOMPARE(failureOf(f.state->setProductLogo(id, QImage())),
                 std::make_pair(u"No se pudo leer esa imagen."_s, 400));
        blockingWait(f.state->setProductLogo(id, std::nullopt));
        QVERIFY(!f.store().products().first().logoURL);
        QCOMPARE(f.uploads(), uploads); // neither sent an upload

        f.backend.faults().dropAlways(u"PATCH /rest/v1/products"_s);
        QCOMPARE(failureOf(f.state->updateProduct(id, u"X"_s, u"x"_s)),
                 std::make_pair(u"Cambiar un producto necesita conexión a internet."_s, 0));
        f.backend.faults().clear();
        // The name from the successful update is still there: the failed one changed nothing
        // locally.
        QCOMPARE(f.store().products().first().name, u"Alfa 2"_s);

        // An id the store does not hold sends nothing.
        f.backend.clearRequestLog();
        blockingWait(f.state->updateProduct(QUuid::createUuid(), u"X"_s, u"x"_s));
        blockingWait(f.state->setProductLogo(QUuid::createUuid(), picture(10, 10)));
        QVERIFY(f.backend.requestLog().entries().isEmpty());
    }

    void deleteTheSelectedProduct()
    {
        BackendFixture f;
        for (const char *name : {"uno", "dos", "tres"})
            blockingWait(f.state->createProduct(QString::fromUtf8(name), QString::fromUtf8(name), u"x"_s));
        // Taken before any deletion, so the ids and their order can still be used once the store
        // has changed.
        const QList<Product> products = f.store().products();
        // The last product created is the selected one, so the middle one has to be selected by
        // hand.
        blockingWait(f.state->selectProduct(products[1].id));
        f.state->createPage(PageKind::spec);
        LocalPage page = *f.state->localPage(*f.state->selectedPageID());
        // The server's edit time makes this a page the server knows. The check on pendingDeletes
        // below then shows that deleting its product leaves no separate page deletion waiting.
        page.serverEditedAt = u"2024-05-01T10:00:00Z"_s;
        f.store().put(page);
        auto snapshots = f.state->production().production();
        // An empty snapshot is enough, since only the presence of its key is checked after the
        // deletion.
        snapshots.insert(products[1].id, ProductionSnapshot{});
        f.state->production().setProduction(snapshots);

        f.backend.faults().dropAlways(u"DELETE /rest/v1/products"_s);
        QCOMPARE(failureOf(f.state->deleteProduct(products[1].id)),
                 std::make_pair(u"Borrar un producto necesita conexión a internet."_s, 0));
        f.backend.faults().clear();
        // The local product goes only once the server has accepted the deletion, so all three
        // remain here.
        QCOMPARE(f.store().products().size(), 3);

        blockingWait(f.state->deleteProduct(products[1].id));
        QCOMPARE(f.store().products().size(), 2);
        QVERIFY(f.store().pages().isEmpty());
        QVERIFY(f.store().pendingDeletes().isEmpty());
        QVERIFY(!f.state->production().production().contains(products[1].id));
        QVERIFY(!f.state->selectedPageID());
        // The selection falls back to the first product left.
        QCOMPARE(f.state->selectedProductID(), products[0].id);
        QCOMPARE(f.state->screen(), AppState::Screen::home());
        QCOMPARE(f.state->phase(), AppState::Phase::ready);

        // Deleting one that is not selected leaves the selection alone.
        f.state->setScreen(AppState::Screen::board());
        blockingWait(f.state->deleteProduct(products[2].id));
        QCOMPARE(f.state->selectedProductID(), products[0].id);
        QCOMPARE(f.state->screen(), AppState::Screen::board());
    }

    void selectProductFlushesOnlyWhenItChanges()
    {
        BackendFixture f;
        blockingWait(f.state->createProduct(u"uno"_s, u"uno"_s, u"x"_s));
        blockingWait(f.state->createProduct(u"dos"_s, u"dos"_s, u"x"_s));
        const QList<Product> products = f.store().products();
        f.state->createPage(PageKind::doc);
        const QUuid open = *f.state->selectedPageID();
        int flushes = 0;
        // The flusher is registered for the open page. It is a coroutine that ends at once and
        // only counts its calls.
        f.state->registerFlusher(open, [&flushes]() -> QCoro::Task<void> {
            ++flushes;
            co_return;
        });
        // "dos" was created last and is already selected, so this call may neither flush nor close
        // the open page.
        blockingWait(f.state->selectProduct(products[1].id)); // already selected
        QCOMPARE(flushes, 0);
        QCOMPARE(f.state->selectedPageID(), open);

        blockingWait(f.state->selectProduct(products[0].id));
        QCOMPARE(flushes, 1);
        QVERIFY(!f.state->selectedPageID());
        QCOMPARE(f.state->screen(), AppState::Screen::home());
    }
};

TAVORN_TEST_MAIN(ProductActionsTest)
#include "tst_productactions.moc"
