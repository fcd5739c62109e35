#include "TavornTest.h"

#include "StateFixture.h"
#include "editor/PageDraft.h"
#include "platform/BlockingWait.h"

using namespace tavorn;
using namespace tavorn::test;
using namespace std::chrono_literals;

namespace {

// A product with one clean page "Notas" / "uno", and a loaded draft of it.
struct DraftFixture
{
    StateFixture f;
    LocalPage page;
    PageDraft draft;

    explicit DraftFixture(const QString &title = QStringLiteral("Notas"))
        : page(makePage(f, title)), draft(page.id, f.state)
    {
        draft.load();
    }

    static LocalPage makePage(StateFixture &f, const QString &title)
    {
        const Product product = f.openWithProduct();
        LocalPage page = f.addPage(product.id, PageKind::doc, title);
        page.content = QStringLiteral("uno");
        f.state.store()->put(page);
        return page;
    }

    LocalPage stored() const { return f.page(page.id); }

    void type(const QString &content)
    {
        draft.setContent(content);
        draft.changed();
    }

    // The store's copy changed by someone else (a sync).
    void changeFromOutside(const QString &content)
    {
        LocalPage remote = stored();
        remote.content = content;
        f.state.store()->put(remote);
    }
};

} // namespace

class PageDraftTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void burstOfEditsSavesOnceAfterTheLast()
    {
        DraftFixture d;
        d.type(QStringLiteral("a"));
        d.f.clock.advance(300ms);
        d.type(QStringLiteral("ab"));
        d.f.clock.advance(300ms);
        d.type(QStringLiteral("abc"));
        QVERIFY(d.draft.hasPending());
        d.f.clock.advance(499ms); // 1.099 s
        QCOMPARE(d.stored().revision, 0);
        QCOMPARE(d.stored().content, QStringLiteral("uno"));
        d.f.clock.advance(1ms); // 1.1 s
        QCOMPARE(d.stored().content, QStringLiteral("abc"));
        QCOMPARE(d.stored().revision, 1);
        QVERIFY(d.stored().dirty);
        QVERIFY(!d.draft.hasPending());
        d.f.clock.advance(5s);
        QCOMPARE(d.stored().revision, 1);
    }

    void blankTitles()
    {
        DraftFixture d(QStringLiteral("Sin título"));
        QCOMPARE(d.draft.title(), QString());
        // Saving the held "" back finds the page unchanged.
        d.draft.changed();
        d.draft.flush();
        QCOMPARE(d.stored().revision, 0);

        d.draft.setTitle(QStringLiteral("Plan"));
        d.draft.changed();
        d.draft.flush();
        QCOMPARE(d.stored().title, QStringLiteral("Plan"));
        d.draft.setTitle(QStringLiteral("  \t"));
        d.draft.changed();
        d.draft.flush();
        QCOMPARE(d.stored().title, QStringLiteral("Sin título"));
    }

    void reloadWaitsForThePendingEdit()
    {
        DraftFixture d;
        d.type(QStringLiteral("mío"));
        d.changeFromOutside(QStringLiteral("remoto"));
        d.draft.reloadFromStore();
        QCOMPARE(d.draft.content(), QStringLiteral("mío"));
        d.f.clock.advance(500ms);
        QCOMPARE(d.stored().content, QStringLiteral("mío"));

        d.changeFromOutside(QStringLiteral("más nuevo"));
        d.draft.reloadFromStore();
        QCOMPARE(d.draft.content(), QStringLiteral("más nuevo"));
    }

    void reloadIsNotAnEdit()
    {
        DraftFixture d;
        const int revision = d.stored().revision;
        d.changeFromOutside(QStringLiteral("remoto"));
        d.draft.reloadFromStore();
        QVERIFY(!d.draft.hasPending());
        QVERIFY(!d.draft.isSaveScheduled());
        // A newer version arriving before any delay could fire is kept.
        d.changeFromOutside(QStringLiteral("aún más nuevo"));
        d.f.clock.advance(1s);
        d.draft.flush();
        QCOMPARE(d.stored().content, QStringLiteral("aún más nuevo"));
        QCOMPARE(d.stored().revision, revision);
    }

    void flushersSaveBeforeTheDelay()
    {
        DraftFixture d;
        d.f.state.registerFlusher(d.page.id, [draft = &d.draft]() -> QCoro::Task<void> {
            draft->flush();
            co_return;
        });
        d.type(QStringLiteral("rápido"));
        d.f.clock.advance(100ms);
        blockingWait(d.f.state.flushAll());
        QCOMPARE(d.stored().content, QStringLiteral("rápido"));
        QVERIFY(!d.draft.isSaveScheduled());
        d.f.clock.advance(1s);
        QCOMPARE(d.stored().revision, 1);
    }

    void nothingSavedWithoutALoadedPage()
    {
        StateFixture f;
        const Product product = f.openWithProduct();
        PageDraft missing(QUuid::createUuid(), f.state);
        QVERIFY(!missing.load());
        missing.changed();
        QVERIFY(!missing.hasPending() && !missing.isSaveScheduled());

        // A page deleted while its edit is pending: the edit is dropped.
        const LocalPage page = f.addPage(product.id, PageKind::doc, QStringLiteral("Borrada"));
        PageDraft draft(page.id, f.state);
        QVERIFY(draft.load());
        draft.setContent(QStringLiteral("perdido"));
        draft.changed();
        f.state.deletePage(page.id);
        f.clock.advance(1s);
        QVERIFY(!f.state.localPage(page.id));
        QVERIFY(!draft.load());
        QCOMPARE(draft.content(), QStringLiteral("perdido"));
    }
};

TAVORN_TEST_MAIN(PageDraftTest)
#include "tst_pagedraft.moc"
