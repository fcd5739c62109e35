/*
 * Drives page templates, page versions and image uploads through AppState against the fixture's
 * backend. Each test builds its own BackendFixture, so no page, template or fault carries over
 * from one test to the next. The asynchronous calls are run to their end with blockingWait, while
 * failureOf turns a failed one into its message and code. Faults set on the backend play the part
 * of a lost connection or a server error, and they stay set or wear off depending on the call
 * used.
 */
#include "TavornTest.h"

#include "BackendFixture.h"
#include "app/SheetRequests.h"
#include "editor/PageImages.h"
#include "pages/PageTemplates.h"
#include "pages/PageVersions.h"
#include "platform/Uuid.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

// Keeps the order of the list, so comparing its result checks the sorting as well as the contents.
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
    // first() needs a product to be there, and it is the new one only because each test calls this
    // once, on a fresh fixture.
    blockingWait(f.state->createProduct(u"Alfa"_s, u"alfa"_s, u"🚀"_s));
    return f.store().products().first();
}

// createPage's result is not used here: the ID comes from the selection, so this relies on a new
// page being selected at once. Dereferencing it is valid only then.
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
        QVERIFY(f.state->pageTemplates().templates().isEmpty());
        const QUuid decision = pageOf(f, PageKind::decision, std::nullopt, u"# Decisión"_s);
        const QUuid idea = pageOf(f, PageKind::spec, PageStatus::discovery, u"# Idea"_s);
        const QUuid design = pageOf(f, PageKind::spec, PageStatus::design, u"# Diseño"_s);

        // Text typed in the open editor is flushed before it is read.
        f.state->registerFlusher(decision, [&f, decision]() -> QCoro::Task<void> {
            // Passes no title, only the new content, so the text checked below can come from
            // nowhere but this flush.
            f.state->saveLocal(decision, std::nullopt, u"# Decisión tecleada"_s);
            co_return;
        });
        // Saving has to run the registered flusher before it reads the page; otherwise the
        // template would hold "# Decisión", the text the page was created with.
        blockingWait(f.state->pageTemplates().saveTemplate(decision, u"Gamma"_s));
        f.state->unregisterFlusher(decision);
        blockingWait(f.state->pageTemplates().saveTemplate(idea, u"Alfa"_s));
        blockingWait(f.state->pageTemplates().saveTemplate(design, u"beta"_s));
        // The same page and name a second time: a name is not a key, so this adds another template
        // instead of replacing the first.
        blockingWait(f.state->pageTemplates().saveTemplate(design, u"beta"_s));
        // Saved as Gamma, Alfa, beta, beta and listed by name without regard to case. Ordered by
        // character code, the lower-case "beta" would come after "Gamma".
        QCOMPARE(names(f.state->pageTemplates().templates()),
                 (QStringList{u"Alfa"_s, u"beta"_s, u"beta"_s, u"Gamma"_s}));

        // The second argument separates templates made from discovery pages from the rest. For
        // specs, true gives only "Alfa", saved from the discovery page, and false gives the two
        // "beta" saved from the design page.
        const QList<PageTemplate> decisions = f.state->pageTemplates().templates(PageKind::decision, false);
        QCOMPARE(decisions.size(), 1);
        QCOMPARE(decisions.first().content, u"# Decisión tecleada"_s);
        QCOMPARE(names(f.state->pageTemplates().templates(PageKind::spec, true)), QStringList{u"Alfa"_s});
        QCOMPARE(f.state->pageTemplates().templates(PageKind::spec, false).size(), 2);
        // A second LocalStore for the same user reads the same list, so the templates are stored
        // on disk and not just held in memory.
        QCOMPARE(LocalStore(f.userID).templates(), f.state->pageTemplates().templates());

        // A page ID that belongs to no page also makes the save fail. Only the message is
        // compared, not the code.
        QCOMPARE(failureOf(f.state->pageTemplates().saveTemplate(QUuid::createUuid(), u"x"_s)).first,
                 u"Falta configurar Supabase en la app."_s);
        // This fault stays until it is cleared, so it comes after the saves that must succeed.
        // Code 0 marks a failure without any HTTP status.
        f.backend.faults().dropAlways(u"POST /rest/v1/page_templates"_s);
        QCOMPARE(failureOf(f.state->pageTemplates().saveTemplate(idea, u"x"_s)),
                 std::make_pair(u"Guardar una plantilla necesita conexión a internet."_s, 0));
        // Neither failed save left an entry behind: still the four from above.
        QCOMPARE(f.state->pageTemplates().templates().size(), 4);
    }

    // Tries to delete one template three times: without a connection, with a server error, and
    // with success. The failures reach the user through sheets().errorMessage(), so blockingWait
    // returns normally in all three.
    void deletingTemplates()
    {
        BackendFixture f;
        makeProduct(f);
        blockingWait(f.state->pageTemplates().saveTemplate(pageOf(f, PageKind::doc, std::nullopt, {}), u"Guía"_s));
        const QUuid id = f.state->pageTemplates().templates().first().id;

        f.backend.faults().dropAlways(u"DELETE /rest/v1/page_templates"_s);
        blockingWait(f.state->pageTemplates().deleteTemplate(id));
        // Without this, the dropped connection would also hit the two deletions that follow.
        f.backend.faults().clear();
        QCOMPARE(f.state->sheets().errorMessage(), u"Borrar una plantilla necesita conexión a internet."_s);
        // The template stays in the list when the backend could not be asked to delete it.
        QCOMPARE(f.state->pageTemplates().templates().size(), 1);

        // Affects one request only, so the third attempt gets through without clearing. The
        // server's own "message" text, "roto", is added after the fixed sentence.
        f.backend.faults().failNext(u"DELETE /rest/v1/page_templates"_s, 500, QJsonObject{{u"message"_s, u"roto"_s}});
        blockingWait(f.state->pageTemplates().deleteTemplate(id));
        QCOMPARE(f.state->sheets().errorMessage(), u"No se pudo borrar la plantilla. roto"_s);

        blockingWait(f.state->pageTemplates().deleteTemplate(id));
        QVERIFY(f.state->pageTemplates().templates().isEmpty());
        QVERIFY(f.backend.allRows(u"page_templates"_s).isEmpty());
    }

    // Stores 45 versions, v0 to v44, one a minute from 10:00 to 10:44. The newest 30 are v44 down
    // to v15, since 44 - 15 + 1 = 30.
    void versionsNewestThirty()
    {
        BackendFixture f;
        const Product product = makeProduct(f);
        SupabaseClient &client = *f.state->client();
        const QUuid pageID = QUuid::createUuid();
        QJsonObject page{
            {u"id"_s, Uuid::lower(pageID)}, {u"product_id"_s, Uuid::lower(product.id)}, {u"title"_s, u"Plan"_s}};
        // The page row goes in before the versions that refer to its ID.
        blockingWait(client.insert(u"pages"_s, page));
        for (int i = 0; i < 45; ++i) {
            // The minute is padded to two digits, so i = 7 gives 10:07; unpadded, it would not be
            // a valid time.
            QJsonObject version{
                {u"page_id"_s, Uuid::lower(pageID)},
                {u"title"_s, u"v%1"_s.arg(i)},
                {u"content"_s, u"texto %1"_s.arg(i)},
                {u"created_at"_s, u"2024-05-01T10:%1:00.000000+00:00"_s.arg(i, 2, 10, QLatin1Char('0'))}};
            blockingWait(client.insert(u"page_versions"_s, version));
        }
        const QList<PageVersion> versions = blockingWait(f.state->pageVersions().loadVersions(pageID));
        QCOMPARE(versions.size(), 30);
        QCOMPARE(versions.first().title, u"v44"_s);
        QCOMPARE(versions.last().title, u"v15"_s);
        // A page without versions gives an empty list, not a failure.
        QVERIFY(blockingWait(f.state->pageVersions().loadVersions(QUuid::createUuid())).isEmpty());
    }

    void restoringAVersion()
    {
        BackendFixture f;
        makeProduct(f);
        const QUuid id = pageOf(f, PageKind::doc, std::nullopt, u"actual"_s);
        LocalPage page = *f.state->localPage(id);
        page.title = u"Actual"_s;
        // The page starts out clean, so the dirty flag checked further down can only come from
        // restoring.
        page.dirty = false;
        f.store().put(page);

        QSignalSpy scheduled(f.state.get(), &AppState::syncScheduled);
        // This version has the title and content the page already has. There is nothing to send,
        // so no sync is scheduled, yet the page's remoteChanges count still rises to 1.
        blockingWait(f.state->pageVersions().restore(
            PageVersion{QUuid::createUuid(), u"Actual"_s, u"actual"_s, u"2024-05-01T10:00:00Z"_s}, id));
        QCOMPARE(scheduled.count(), 0);
        QCOMPARE(f.state->remoteChanges().value(id), 1);

        // A title of spaces counts as blank and becomes "Sin título". This time the content
        // differs, so the page turns dirty and a sync is scheduled. The spy's total of 1 belongs
        // to this call alone.
        blockingWait(f.state->pageVersions().restore(
            PageVersion{QUuid::createUuid(), u"  "_s, u"antes"_s, u"2024-05-01T09:00:00Z"_s}, id));
        const LocalPage restored = *f.state->localPage(id);
        QCOMPARE(restored.title, u"Sin título"_s);
        QCOMPARE(restored.content, u"antes"_s);
        QVERIFY(restored.dirty);
        QCOMPARE(scheduled.count(), 1);
        QCOMPARE(f.state->remoteChanges().value(id), 2);
    }

    void uploadingImages()
    {
        BackendFixture f;
        const QUuid pageID = QUuid::createUuid();
        // With no product created yet, the upload fails with the session message. Once there is
        // one, its workspace ID forms part of the image's path.
        QCOMPARE(failureOf(f.state->pageImages().uploadImage(QByteArrayLiteral("\xff\xd8\xff"), u"jpg"_s,
                                                             u"image/jpeg"_s, pageID))
                     .first,
                 u"Tu sesión ha caducado. Vuelve a entrar."_s);
        const Product product = makeProduct(f);

        QByteArray jpeg = QByteArrayLiteral("\xff\xd8\xff\xe0");
        // One byte over the limit; the JPEG marker bytes at the start are kept and the rest is
        // filled with zeros.
        jpeg.resize(PageImages::maxImageBytes + 1, '\0');
        const qsizetype before = f.uploads();
        QCOMPARE(failureOf(f.state->pageImages().uploadImage(jpeg, u"jpg"_s, u"image/jpeg"_s, pageID)),
                 std::make_pair(u"La imagen pesa más de 5 MB."_s, 413));
        // The refused image adds no upload to the backend.
        QCOMPARE(f.uploads(), before);

        // Exactly the limit is still accepted.
        jpeg.resize(PageImages::maxImageBytes);
        const QUrl first = blockingWait(f.state->pageImages().uploadImage(jpeg, u"jpg"_s, u"image/jpeg"_s, pageID));
        // The same bytes for the same page get another address, so a repeated upload does not take
        // the place of the earlier image.
        const QUrl second = blockingWait(f.state->pageImages().uploadImage(jpeg, u"jpg"_s, u"image/jpeg"_s, pageID));
        const QString prefix = Uuid::lower(product.workspaceID) + u'/' + Uuid::lower(pageID) + u'/';
        QVERIFY2(first.path().contains(prefix) && first.path().endsWith(u".jpg"_s), qPrintable(first.path()));
        QVERIFY(first != second);

        // The pattern covers every path under storage. The ten-byte image is well below the size
        // limit, which leaves the connection as the only cause of failure.
        f.backend.faults().dropAlways(u"/storage/v1/*"_s);
        QCOMPARE(failureOf(f.state->pageImages().uploadImage(jpeg.left(10), u"jpg"_s, u"image/jpeg"_s, pageID)),
                 std::make_pair(u"Subir imágenes necesita conexión a internet."_s, 0));
    }
};

TAVORN_TEST_MAIN(TemplatesVersionsTest)
#include "tst_templatesversions.moc"
