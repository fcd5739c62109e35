/*
 * Checks how PageDraft holds a page's title and text, delays saving them and gives way to outside
 * changes. An edit goes into the draft, changed() starts a 500 ms delay, and when that ends or
 * flush() is called the draft is written to the store, which raises the page's revision. Time
 * comes from the fixture's clock and moves just when a test advances it, so delays are exact and
 * nothing sleeps.
 */
#include "TavornTest.h"

#include "BlockingWait.h"
#include "StateFixture.h"
#include "editor/PageDraft.h"

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;
using namespace std::chrono_literals;

namespace {

// A product with one clean page "Notas" / "uno", and a loaded draft of it.
struct DraftFixture
{
    // The order of these members matters: the page is made in the state, and the draft needs the
    // page's id and the state. Destruction runs in reverse, so the draft goes while the state
    // still exists.
    StateFixture f;
    LocalPage page;
    PageDraft draft;

    explicit DraftFixture(const QString &title = u"Notas"_s) : page(makePage(f, title)), draft(page.id, f.state)
    {
        draft.load();
    }

    static LocalPage makePage(StateFixture &f, const QString &title)
    {
        const Product product = f.openWithProduct();
        LocalPage page = f.addPage(product.id, PageKind::doc, title);
        page.content = u"uno"_s;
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
        // put() stores the copy as given, without raising its revision, and the draft is not told:
        // a test calls reloadFromStore() itself.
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
    // Each edit restarts the delay. The last one comes at 600 ms, so the save is due at 1100 ms; a
    // delay counted from the first edit would have saved "a" or "ab" at 500 ms.
    void burstOfEditsSavesOnceAfterTheLast()
    {
        DraftFixture d;
        d.type(u"a"_s);
        d.f.clock.advance(300ms);
        d.type(u"ab"_s);
        d.f.clock.advance(300ms);
        d.type(u"abc"_s);
        QVERIFY(d.draft.hasPending());
        d.f.clock.advance(499ms); // 1.099 s
        QCOMPARE(d.stored().revision, 0);
        QCOMPARE(d.stored().content, u"uno"_s);
        d.f.clock.advance(1ms); // 1.1 s
        QCOMPARE(d.stored().content, u"abc"_s);
        QCOMPARE(d.stored().revision, 1);
        QVERIFY(d.stored().dirty);
        QVERIFY(!d.draft.hasPending());
        d.f.clock.advance(5s);
        QCOMPARE(d.stored().revision, 1);
    }

    // The stored placeholder "Sin título" is held as an empty title, and an empty or blank title
    // is stored as the placeholder again. Both ways must agree, or opening an untitled page would
    // count as a change.
    void blankTitles()
    {
        DraftFixture d(u"Sin título"_s);
        QCOMPARE(d.draft.title(), QString());
        // Saving the held "" back finds the page unchanged.
        d.draft.changed();
        d.draft.flush();
        QCOMPARE(d.stored().revision, 0);

        d.draft.setTitle(u"Plan"_s);
        d.draft.changed();
        d.draft.flush();
        QCOMPARE(d.stored().title, u"Plan"_s);
        d.draft.setTitle(u"  \t"_s);
        d.draft.changed();
        d.draft.flush();
        QCOMPARE(d.stored().title, u"Sin título"_s);
    }

    // While an edit is pending a reload is ignored, so the local text wins and overwrites the
    // outside version on saving. Once it is saved, a reload takes the newer text.
    void reloadWaitsForThePendingEdit()
    {
        DraftFixture d;
        d.type(u"mío"_s);
        d.changeFromOutside(u"remoto"_s);
        d.draft.reloadFromStore();
        QCOMPARE(d.draft.content(), u"mío"_s);
        d.f.clock.advance(500ms);
        QCOMPARE(d.stored().content, u"mío"_s);

        d.changeFromOutside(u"más nuevo"_s);
        d.draft.reloadFromStore();
        QCOMPARE(d.draft.content(), u"más nuevo"_s);
    }

    // If a reload were treated as an edit, its delayed save would put "remoto" back over the newer
    // version that arrives in the meantime.
    void reloadIsNotAnEdit()
    {
        DraftFixture d;
        const int revision = d.stored().revision;
        d.changeFromOutside(u"remoto"_s);
        d.draft.reloadFromStore();
        QVERIFY(!d.draft.hasPending());
        QVERIFY(!d.draft.isSaveScheduled());
        // A newer version arriving before any delay could fire is kept.
        d.changeFromOutside(u"aún más nuevo"_s);
        d.f.clock.advance(1s);
        d.draft.flush();
        QCOMPARE(d.stored().content, u"aún más nuevo"_s);
        QCOMPARE(d.stored().revision, revision);
    }

    void flushersSaveBeforeTheDelay()
    {
        DraftFixture d;
        // The lambda keeps a plain pointer to the draft, so the draft must live as long as the
        // state may call the flusher.
        d.f.state.registerFlusher(d.page.id, [draft = &d.draft]() -> QCoro::Task<void> {
            draft->flush();
            co_return;
        });
        d.type(u"rápido"_s);
        d.f.clock.advance(100ms);
        blockingWait(d.f.state.flushAll());
        QCOMPARE(d.stored().content, u"rápido"_s);
        QVERIFY(!d.draft.isSaveScheduled());
        d.f.clock.advance(1s);
        // Still 1: the early flush also cancelled the delay, so the same edit is not saved twice.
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
        const LocalPage page = f.addPage(product.id, PageKind::doc, u"Borrada"_s);
        PageDraft draft(page.id, f.state);
        QVERIFY(draft.load());
        draft.setContent(u"perdido"_s);
        draft.changed();
        f.state.deletePage(page.id);
        // The delay has to run out here to show that the late save does not bring the deleted page
        // back. The failed load() that follows leaves the draft's text as it was.
        f.clock.advance(1s);
        QVERIFY(!f.state.localPage(page.id));
        QVERIFY(!draft.load());
        QCOMPARE(draft.content(), u"perdido"_s);
    }
};

TAVORN_TEST_MAIN(PageDraftTest)
#include "tst_pagedraft.moc"
