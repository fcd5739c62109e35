#include "TavornTest.h"

#include "BackendFixture.h"
#include "platform/Uuid.h"

#include <QSignalSpy>

using namespace tavorn;
using namespace tavorn::test;

namespace {

QStringList names(const QList<PageTemplate> &templates)
{
    QStringList result;
    for (const PageTemplate &t : templates)
        result.append(t.name);
    return result;
}

// A product in the backend and in the store, selected.
Product makeProduct(BackendFixture &f)
{
    blockingWait(f.state->createProduct(QStringLiteral("Alfa"), QStringLiteral("alfa"), QStringLiteral("🚀")));
    return f.store().products().first();
}

QUuid pageOf(BackendFixture &f, PageKind kind, std::optional<PageStatus> status, const QString &content)
{
    f.state->createPage(kind, std::nullopt, status, content);
    return *f.state->selectedPageID();
}

} // namespace

class TemplatesVersionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void savingTemplates()
    {
        BackendFixture f;
        makeProduct(f);
        QVERIFY(f.state->templates().isEmpty());
        const QUuid decision = pageOf(f, PageKind::decision, std::nullopt, QStringLiteral("# Decisión"));
        const QUuid idea = pageOf(f, PageKind::spec, PageStatus::discovery, QStringLiteral("# Idea"));
        const QUuid design = pageOf(f, PageKind::spec, PageStatus::design, QStringLiteral("# Diseño"));

        // Text typed in the open editor is flushed before it is read.
        f.state->registerFlusher(decision, [&f, decision]() -> QCoro::Task<void> {
            f.state->saveLocal(decision, std::nullopt, QStringLiteral("# Decisión tecleada"));
            co_return;
        });
        blockingWait(f.state->saveTemplate(decision, QStringLiteral("Gamma")));
        f.state->unregisterFlusher(decision);
        blockingWait(f.state->saveTemplate(idea, QStringLiteral("Alfa")));
        blockingWait(f.state->saveTemplate(design, QStringLiteral("beta")));
        blockingWait(f.state->saveTemplate(design, QStringLiteral("beta")));
        QCOMPARE(names(f.state->templates()),
                 (QStringList{QStringLiteral("Alfa"), QStringLiteral("beta"), QStringLiteral("beta"),
                              QStringLiteral("Gamma")}));

        const QList<PageTemplate> decisions = f.state->templates(PageKind::decision, false);
        QCOMPARE(decisions.size(), 1);
        QCOMPARE(decisions.first().content, QStringLiteral("# Decisión tecleada"));
        QCOMPARE(names(f.state->templates(PageKind::spec, true)), QStringList{QStringLiteral("Alfa")});
        QCOMPARE(f.state->templates(PageKind::spec, false).size(), 2);
        QCOMPARE(LocalStore(f.userID).templates(), f.state->templates());

        QCOMPARE(failureOf(f.state->saveTemplate(QUuid::createUuid(), QStringLiteral("x"))).first,
                 QStringLiteral("Falta configurar Supabase en la app."));
        f.backend.faults().dropAlways(QStringLiteral("POST /rest/v1/page_templates"));
        QCOMPARE(failureOf(f.state->saveTemplate(idea, QStringLiteral("x"))),
                 std::make_pair(QStringLiteral("Guardar una plantilla necesita conexión a internet."), 0));
        QCOMPARE(f.state->templates().size(), 4);
    }

    void deletingTemplates()
    {
        BackendFixture f;
        makeProduct(f);
        blockingWait(f.state->saveTemplate(pageOf(f, PageKind::doc, std::nullopt, {}), QStringLiteral("Guía")));
        const QUuid id = f.state->templates().first().id;

        f.backend.faults().dropAlways(QStringLiteral("DELETE /rest/v1/page_templates"));
        blockingWait(f.state->deleteTemplate(id));
        f.backend.faults().clear();
        QCOMPARE(f.state->errorMessage(), QStringLiteral("Borrar una plantilla necesita conexión a internet."));
        QCOMPARE(f.state->templates().size(), 1);

        f.backend.faults().failNext(QStringLiteral("DELETE /rest/v1/page_templates"), 500,
                                    QJsonObject{{QStringLiteral("message"), QStringLiteral("roto")}});
        blockingWait(f.state->deleteTemplate(id));
        QCOMPARE(f.state->errorMessage(), QStringLiteral("No se pudo borrar la plantilla. roto"));

        blockingWait(f.state->deleteTemplate(id));
        QVERIFY(f.state->templates().isEmpty());
        QVERIFY(f.backend.allRows(QStringLiteral("page_templates")).isEmpty());
    }

    void versionsNewestThirty()
    {
        BackendFixture f;
        const Product product = makeProduct(f);
        SupabaseClient &client = *f.state->client();
        const QUuid pageID = QUuid::createUuid();
        QJsonObject page{{QStringLiteral("id"), Uuid::lower(pageID)},
                         {QStringLiteral("product_id"), Uuid::lower(product.id)},
                         {QStringLiteral("title"), QStringLiteral("Plan")}};
        blockingWait(client.insert(QStringLiteral("pages"), page));
        for (int i = 0; i < 45; ++i) {
            QJsonObject version{{QStringLiteral("page_id"), Uuid::lower(pageID)},
                                {QStringLiteral("title"), QStringLiteral("v%1").arg(i)},
                                {QStringLiteral("content"), QStringLiteral("texto %1").arg(i)},
                                {QStringLiteral("created_at"),
                                 QStringLiteral("2024-05-01T10:%1:00.000000+00:00").arg(i, 2, 10, QLatin1Char('0'))}};
            blockingWait(client.insert(QStringLiteral("page_versions"), version));
        }
        const QList<PageVersion> versions = blockingWait(f.state->loadVersions(pageID));
        QCOMPARE(versions.size(), 30);
        QCOMPARE(versions.first().title, QStringLiteral("v44"));
        QCOMPARE(versions.last().title, QStringLiteral("v15"));
        QVERIFY(blockingWait(f.state->loadVersions(QUuid::createUuid())).isEmpty());
    }

    void restoringAVersion()
    {
        BackendFixture f;
        makeProduct(f);
        const QUuid id = pageOf(f, PageKind::doc, std::nullopt, QStringLiteral("actual"));
        LocalPage page = *f.state->localPage(id);
        page.title = QStringLiteral("Actual");
        page.dirty = false;
        f.store().put(page);

        QSignalSpy scheduled(f.state.get(), &AppState::syncScheduled);
        blockingWait(f.state->restore(PageVersion{QUuid::createUuid(), QStringLiteral("Actual"), QStringLiteral("actual"),
                                                  QStringLiteral("2024-05-01T10:00:00Z")},
                                      id));
        QCOMPARE(scheduled.count(), 0);
        QCOMPARE(f.state->remoteChanges().value(id), 1);

        blockingWait(f.state->restore(PageVersion{QUuid::createUuid(), QStringLiteral("  "), QStringLiteral("antes"),
                                                  QStringLiteral("2024-05-01T09:00:00Z")},
                                      id));
        const LocalPage restored = *f.state->localPage(id);
        QCOMPARE(restored.title, QStringLiteral("Sin título"));
        QCOMPARE(restored.content, QStringLiteral("antes"));
        QVERIFY(restored.dirty);
        QCOMPARE(scheduled.count(), 1);
        QCOMPARE(f.state->remoteChanges().value(id), 2);
    }

    void uploadingImages()
    {
        BackendFixture f;
        const QUuid pageID = QUuid::createUuid();
        QCOMPARE(failureOf(f.state->uploadImage(QByteArrayLiteral("\xff\xd8\xff"), QStringLiteral("jpg"),
                                                QStringLiteral("image/jpeg"), pageID))
                     .first,
                 QStringLiteral("Tu sesión ha caducado. Vuelve a entrar."));
        const Product product = makeProduct(f);

        QByteArray jpeg = QByteArrayLiteral("\xff\xd8\xff\xe0");
        jpeg.resize(AppState::maxImageBytes + 1, '\0');
        const qsizetype before = f.uploads();
        QCOMPARE(failureOf(f.state->uploadImage(jpeg, QStringLiteral("jpg"), QStringLiteral("image/jpeg"), pageID)),
                 std::make_pair(QStringLiteral("La imagen pesa más de 5 MB."), 413));
        QCOMPARE(f.uploads(), before);

        jpeg.resize(AppState::maxImageBytes);
        const QUrl first = blockingWait(f.state->uploadImage(jpeg, QStringLiteral("jpg"), QStringLiteral("image/jpeg"), pageID));
        const QUrl second = blockingWait(f.state->uploadImage(jpeg, QStringLiteral("jpg"), QStringLiteral("image/jpeg"), pageID));
        const QString prefix = Uuid::lower(product.workspaceID) + u'/' + Uuid::lower(pageID) + u'/';
        QVERIFY2(first.path().contains(prefix) && first.path().endsWith(QStringLiteral(".jpg")), qPrintable(first.path()));
        QVERIFY(first != second);

        f.backend.faults().dropAlways(QStringLiteral("/storage/v1/*"));
        QCOMPARE(failureOf(f.state->uploadImage(jpeg.left(10), QStringLiteral("jpg"), QStringLiteral("image/jpeg"), pageID)),
                 std::make_pair(QStringLiteral("Subir imágenes necesita conexión a internet."), 0));
    }
};

TAVORN_TEST_MAIN(TemplatesVersionsTest)
#include "tst_templatesversions.moc"
