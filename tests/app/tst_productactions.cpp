#include "TavornTest.h"

#include "BackendFixture.h"
#include "backend/SupabaseError.h"
#include "platform/Uuid.h"
#include "services/production/ProductionState.h"

#include <QImage>

using namespace tavorn;
using namespace tavorn::test;

namespace {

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
        blockingWait(f.state->createProduct(QStringLiteral("Alfa"), QStringLiteral("alfa"), QStringLiteral("🚀")));
        blockingWait(f.state->createProduct(QStringLiteral("Beta"), QStringLiteral("beta"), QStringLiteral("🧪")));
        QCOMPARE(f.store().products().size(), 2);
        const Product beta = f.store().products().last();
        QCOMPARE(beta.name, QStringLiteral("Beta"));
        QCOMPARE(f.state->selectedProductID(), beta.id);
        QCOMPARE(f.state->phase(), AppState::Phase::ready);
        // Kept on disk as the backend returned it.
        QCOMPARE(LocalStore(f.userID).products().last(), beta);
    }

    void createProductErrors()
    {
        BackendFixture f;
        blockingWait(f.state->createProduct(QStringLiteral("Alfa"), QStringLiteral("alfa"), QStringLiteral("🚀")));
        const auto selected = f.state->selectedProductID();

        QCOMPARE(failureOf(f.state->createProduct(QStringLiteral("Otra"), QStringLiteral("alfa"), QStringLiteral("x"))),
                 std::make_pair(QStringLiteral("Esa dirección ya está cogida. Prueba otra."), 409));

        f.backend.faults().dropAlways(QStringLiteral("POST /rest/v1/products"));
        QCOMPARE(failureOf(f.state->createProduct(QStringLiteral("Beta"), QStringLiteral("beta"), QStringLiteral("x"))),
                 std::make_pair(QStringLiteral("Crear un producto necesita conexión a internet."), 0));
        f.backend.faults().clear();

        f.backend.faults().failNext(QStringLiteral("GET /rest/v1/workspaces"), 200, QByteArrayLiteral("[]"),
                                    QByteArrayLiteral("application/json"));
        const qsizetype inserts = f.requests(QStringLiteral("POST"), QStringLiteral("/rest/v1/products"));
        QCOMPARE(failureOf(f.state->createProduct(QStringLiteral("Beta"), QStringLiteral("beta"), QStringLiteral("x"))),
                 std::make_pair(QStringLiteral("No encuentro tu workspace. Vuelve a entrar."), 404));
        QCOMPARE(f.requests(QStringLiteral("POST"), QStringLiteral("/rest/v1/products")), inserts);

        QCOMPARE(f.store().products().size(), 1);
        QCOMPARE(f.state->selectedProductID(), selected);

        f.state->setStore(nullptr);
        QCOMPARE(failureOf(f.state->createProduct(QStringLiteral("Beta"), QStringLiteral("beta"), QStringLiteral("x"))).first,
                 QStringLiteral("Falta configurar Supabase en la app."));
    }

    void updateAndLogo()
    {
        BackendFixture f;
        blockingWait(f.state->createProduct(QStringLiteral("Alfa"), QStringLiteral("alfa"), QStringLiteral("🚀")));
        const QUuid id = f.store().products().first().id;

        blockingWait(f.state->updateProduct(id, QStringLiteral("Alfa 2"), QStringLiteral("🛸")));
        QCOMPARE(f.store().products().first().name, QStringLiteral("Alfa 2"));
        QCOMPARE(f.store().products().first().icon, QStringLiteral("🛸"));

        blockingWait(f.state->setProductLogo(id, picture(300, 200)));
        const QString first = f.store().products().first().logoURL.value_or(QString());
        blockingWait(f.state->setProductLogo(id, picture(64, 64)));
        const QString second = f.store().products().first().logoURL.value_or(QString());
        QVERIFY2(first.contains(QStringLiteral("/logos/") + Uuid::lower(id) + u'/'), qPrintable(first));
        QVERIFY(first.endsWith(QStringLiteral(".png")));
        QVERIFY(second != first);

        const qsizetype uploads = f.uploads();
        QCOMPARE(failureOf(f.state->setProductLogo(id, QImage())),
                 std::make_pair(QStringLiteral("No se pudo leer esa imagen."), 400));
        blockingWait(f.state->setProductLogo(id, std::nullopt));
        QVERIFY(!f.store().products().first().logoURL);
        QCOMPARE(f.uploads(), uploads); // neither sent an upload

        f.backend.faults().dropAlways(QStringLiteral("PATCH /rest/v1/products"));
        QCOMPARE(failureOf(f.state->updateProduct(id, QStringLiteral("X"), QStringLiteral("x"))),
                 std::make_pair(QStringLiteral("Cambiar un producto necesita conexión a internet."), 0));
        f.backend.faults().clear();
        QCOMPARE(f.store().products().first().name, QStringLiteral("Alfa 2"));

        // An id the store does not hold sends nothing.
        f.backend.clearRequestLog();
        blockingWait(f.state->updateProduct(QUuid::createUuid(), QStringLiteral("X"), QStringLiteral("x")));
        blockingWait(f.state->setProductLogo(QUuid::createUuid(), picture(10, 10)));
        QVERIFY(f.backend.requestLog().entries().isEmpty());
    }

    void deleteTheSelectedProduct()
    {
        BackendFixture f;
        for (const char *name : {"uno", "dos", "tres"})
            blockingWait(f.state->createProduct(QString::fromUtf8(name), QString::fromUtf8(name), QStringLiteral("x")));
        const QList<Product> products = f.store().products();
        blockingWait(f.state->selectProduct(products[1].id));
        f.state->createPage(PageKind::spec);
        LocalPage page = *f.state->localPage(*f.state->selectedPageID());
        page.serverEditedAt = QStringLiteral("2024-05-01T10:00:00Z");
        f.store().put(page);
        auto snapshots = f.state->production().production();
        snapshots.insert(products[1].id, ProductionSnapshot{});
        f.state->production().setProduction(snapshots);

        f.backend.faults().dropAlways(QStringLiteral("DELETE /rest/v1/products"));
        QCOMPARE(failureOf(f.state->deleteProduct(products[1].id)),
                 std::make_pair(QStringLiteral("Borrar un producto necesita conexión a internet."), 0));
        f.backend.faults().clear();
        QCOMPARE(f.store().products().size(), 3);

        blockingWait(f.state->deleteProduct(products[1].id));
        QCOMPARE(f.store().products().size(), 2);
        QVERIFY(f.store().pages().isEmpty());
        QVERIFY(f.store().pendingDeletes().isEmpty());
        QVERIFY(!f.state->production().production().contains(products[1].id));
        QVERIFY(!f.state->selectedPageID());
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
        blockingWait(f.state->createProduct(QStringLiteral("uno"), QStringLiteral("uno"), QStringLiteral("x")));
        blockingWait(f.state->createProduct(QStringLiteral("dos"), QStringLiteral("dos"), QStringLiteral("x")));
        const QList<Product> products = f.store().products();
        f.state->createPage(PageKind::doc);
        const QUuid open = *f.state->selectedPageID();
        int flushes = 0;
        f.state->registerFlusher(open, [&flushes]() -> QCoro::Task<void> {
            ++flushes;
            co_return;
        });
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
