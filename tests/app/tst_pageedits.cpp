/*
 * Edits pages through AppState and reads them back from the store, so each check sees what was
 * really kept. A real change has to stamp the edit time, drop the agent's mark, set the page dirty
 * and raise its revision by one, while an edit that changes nothing has to leave the page and the
 * sync schedule alone. The fixture's clock moves only when a test advances it, which makes edit
 * times exact. Signal spies count the requested syncs, and a listener on the AI state checks that
 * a review starts after the status is stored.
 */
#include "TavornTest.h"

#include "StateFixture.h"
#include "ai/AIState.h"
#include "platform/Uuid.h"
#include "pm/PMState.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;
using namespace std::chrono_literals;

namespace {

// What every recorded local change must leave on the page.
void verifyRecorded(const LocalPage &before, const LocalPage &after, const QDateTime &now)
{
    // By default a failing QCOMPARE returns from this helper only, so the calling test goes on
    // with its next line.
    QCOMPARE(after.editedAt, now);
    // Any recorded change by the user removes the agent's mark, even one that touches only
    // metadata.
    QVERIFY(!after.writtenBy);
    QVERIFY(after.dirty);
    // Exactly one step: an edit that is stored twice fails here just as one that is not counted.
    QCOMPARE(after.revision, before.revision + 1);
}

} // namespace

class PageEditsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Takes the missing conditions in turn: no store, a store with nothing selected, a selected id
    // the store lacks, and a page id it lacks. Each call has to return without a page or a sync
    // request. The spy exists before the first call, so its count covers them all.
    void nothingWithoutStoreOrProduct()
    {
        StateFixture f;
        QSignalSpy scheduled(&f.state, &AppState::syncScheduled);
        f.state.createPage(PageKind::spec);
        f.openStore({StateFixture::makeProduct(u"Alfa"_s)});
        f.state.createPage(PageKind::spec); // nothing selected
        f.state.setSelectedProductID(QUuid::createUuid()); // not in the store
        f.state.createPage(PageKind::spec);
        f.state.createIdea(u"Una idea"_s);
        f.state.saveLocal(QUuid::createUuid(), u"x"_s, u"y"_s);
        QVERIFY(f.state.store()->pages().isEmpty());
        QCOMPARE(scheduled.count(), 0);
    }

    // Builds one set of pages and creates three more from it, changing the open page and the
    // screen in between. The order matters: each creation opens its new page, and an open page
    // changes where the next one takes its area from.
    void createPagePositionsAreasAndLastKind()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        LocalPage parent = f.addPage(p.id, PageKind::doc, u"Padre"_s, std::nullopt, 1);
        parent.area = u"Producto"_s;
        // addPage has already stored the page, so the area set on this copy counts only after
        // another put.
        f.state.store()->put(parent);
        f.addPage(p.id, PageKind::spec, u"Dos"_s, std::nullopt, 2);
        f.addPage(p.id, PageKind::decision, u"Cinco"_s, std::nullopt, 5);
        // This page belongs to another product. If its position counted, the next top-level page
        // would land at 51.
        f.addPage(QUuid::createUuid(), PageKind::spec, u"Ajena"_s, std::nullopt, 50);

        QSignalSpy scheduled(&f.state, &AppState::syncScheduled);
        f.state.setLastKind(PageKind::doc);
        f.state.createPage(PageKind::decision, std::nullopt, PageStatus::research, u"# Texto"_s);
        const LocalPage decision = f.page(*f.state.selectedPageID());
        // The top-level positions in this product are 1, 2 and 5. The new page goes after the
        // largest, 5 + 1 = 6, and does not fill the gap at 3.
        QCOMPARE(decision.position, 6.0);
        QCOMPARE(decision.status, PageStatus::proposed); // research is not a decision's
        QCOMPARE(decision.content, u"# Texto"_s);
        QVERIFY(decision.dirty);
        QCOMPARE(decision.revision, 1);
        QCOMPARE(decision.editedAt, f.clock.now());
        QVERIFY(!decision.writtenBy && !decision.serverEditedAt);
        QCOMPARE(f.state.lastKind(), PageKind::doc); // an idea status was asked for
        QCOMPARE(scheduled.count(), 1);
        // The signal's first argument is the delay before the sync, here two seconds.
        QCOMPARE(scheduled.first().first().value<std::chrono::milliseconds>(), 2000ms);

        // With a page open the screen's area is ignored; a child takes its parent's.
        f.state.setScreen(AppState::Screen::area(u"Marketing"_s));
        f.state.createPage(PageKind::changelog, parent.id);
        const LocalPage child = f.page(*f.state.selectedPageID());
        // Children are numbered among themselves, so a parent's first child gets 1 whatever the
        // top-level positions are.
        QCOMPARE(child.position, 1.0);
        QCOMPARE(child.area, u"Producto"_s);
        QCOMPARE(child.title, u"Versión "_s);
        QCOMPARE(f.state.lastKind(), PageKind::changelog);

        // No page open: the area screen wins over the parent.
        f.state.setSelectedPageID(std::nullopt);
        f.state.createPage(PageKind::spec, parent.id, PageStatus::concept_);
        const LocalPage second = f.page(*f.state.selectedPageID());
        QCOMPARE(second.area, u"Marketing"_s);
        // The parent still decides the position although the screen decides the area: this is its
        // second child, 1 + 1 = 2.
        QCOMPARE(second.position, 2.0);
        QCOMPARE(f.state.lastKind(), PageKind::spec);
    }

    // The template's boolean decides the outcome. With true the page starts in research and the
    // last kind stays as it was; with false it takes its kind's initial status and that kind
    // becomes the last one. The last kind starts as decision so that both outcomes can be told
    // apart.
    void createFromTemplates()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        f.state.setLastKind(PageKind::decision);
        f.state.createPage(
            PageTemplate{QUuid::createUuid(), p.workspaceID, u"Idea"_s, PageKind::spec, true, u"## Problema"_s});
        const LocalPage idea = f.page(*f.state.selectedPageID());
        QCOMPARE(idea.status, PageStatus::research);
        QCOMPARE(idea.content, u"## Problema"_s);
        // The template's own name, "Idea", does not become the page's title.
        QCOMPARE(idea.title, u"Sin título"_s);
        QCOMPARE(f.state.lastKind(), PageKind::decision);

        f.state.createPage(
            PageTemplate{QUuid::createUuid(), p.workspaceID, u"Guía"_s, PageKind::doc, false, u"Pasos"_s});
        QCOMPARE(f.page(*f.state.selectedPageID()).status, PageKind(PageKind::doc).initialStatus());
        QCOMPARE(f.state.lastKind(), PageKind::doc);
    }

    void createIdea()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        f.addPage(p.id, PageKind::doc, u"Arriba"_s, std::nullopt, 3);
        // Text made only of white space creates nothing, so the store keeps just the page added
        // above.
        f.state.createIdea(u" \n\t "_s);
        QCOMPARE(f.state.store()->pages().size(), 1);

        const QString longTitle = QString(250, u'a');
        // White space is trimmed before the title is cut to 200. Cutting first would spend two of
        // the 200 characters on the leading line break and space, and leave only 198 letters after
        // the trim.
        f.state.createIdea(u"\n "_s + longTitle + u" \n"_s, u" Web "_s);
        // Unlike createPage, createIdea does not open what it creates.
        QVERIFY(!f.state.selectedPageID());
        const auto ideas = f.state.ideas();
        QCOMPARE(ideas.size(), 1);
        const LocalPage idea = f.page(ideas.first().id);
        QCOMPARE(idea.title, QString(200, u'a'));
        QCOMPARE(idea.area, u" Web "_s); // as passed
        // The idea goes after the top-level page at 3, so it gets 3 + 1 = 4.
        QCOMPARE(idea.position, 4.0);
        QCOMPARE(idea.status, PageStatus::research);
        QVERIFY(!idea.parentID);
        QCOMPARE(f.state.lastKind(), PageKind::spec);
    }

    // Only a title made of spaces is replaced by the default one. Outer spaces are kept, a lone
    // line break counts as a title, and an absent title keeps the stored one.
    void saveLocalTitles_data()
    {
        // The column types have to match those QFETCH asks for in the test below; Qt aborts the
        // run on a mismatch.
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blanks") << std::optional<QString>(u"   "_s) << u"Sin título"_s;
        QTest::newRow("padded") << std::optional<QString>(u"  Plan  "_s) << u"  Plan  "_s;
        QTest::newRow("line break") << std::optional<QString>(u"\n"_s) << u"\n"_s;
        QTest::newRow("absent keeps") << std::optional<QString>() << u"Original"_s;
    }
    void saveLocalTitles()
    {
        QFETCH(std::optional<QString>, title);
        QFETCH(QString, stored);
        StateFixture f;
        const Product p = f.openWithProduct();
        const LocalPage before = f.addPage(p.id, PageKind::doc, u"Original"_s);
        // Without this step the time of the save would equal the time of creation, and a missing
        // edit stamp would pass unnoticed.
        f.clock.advance(5s);
        f.state.saveLocal(before.id, title, u"nuevo texto"_s);
        const LocalPage after = f.page(before.id);
        QCOMPARE(after.title, stored);
        QCOMPARE(after.content, u"nuevo texto"_s);
        verifyRecorded(before, after, f.clock.now());
    }

    void unchangedSavesChangeNothing()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        LocalPage page = f.addPage(p.id, PageKind::doc, u"Plan"_s);
        page.content = u"texto"_s;
        page.writtenBy = u"Claude"_s;
        f.state.store()->put(page);
        // Both spies start after the put above, whose own change would otherwise be counted.
        QSignalSpy pages(f.state.store(), &LocalStore::pagesChanged);
        QSignalSpy scheduled(&f.state, &AppState::syncScheduled);
        f.state.saveLocal(page.id, u"Plan"_s, u"texto"_s);
        f.state.saveLocal(page.id, std::nullopt, std::nullopt);
        f.state.setKind(PageKind::doc, page.id);
        // The page has no area, so asking for none changes nothing.
        f.state.setArea(std::nullopt, page.id);
        f.state.editMetadata(page.id, [](LocalPage &) {});
        QCOMPARE(pages.count(), 0);
        QCOMPARE(scheduled.count(), 0);
        // Comparing the whole page also covers the edit time, the dirty flag and the revision.
        QCOMPARE(f.page(page.id), page); // the agent's mark stays
    }

    void metadataEdits()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        LocalPage guide = f.addPage(p.id, PageKind::doc, u"Guía"_s);
        guide.status = PageStatus::ready;
        guide.writtenBy = u"Claude"_s;
        f.state.store()->put(guide);
        f.clock.advance(1s);

        f.state.setKind(PageKind::spec, guide.id);
        LocalPage spec = f.page(guide.id);
        // The page was ready as a doc. Turning it into a spec does not keep that status but sets
        // concept_.
        QCOMPARE(spec.status, PageStatus::concept_);
        verifyRecorded(guide, spec, f.clock.now());

        // editMetadata's bookkeeping overrides what the change set.
        f.state.editMetadata(spec.id, [](LocalPage &p) {
            p.isPublic = true;
            p.dirty = false;
            p.revision = 40;
        });
        const LocalPage edited = f.page(spec.id);
        QVERIFY(edited.isPublic);
        // The revision has to be the previous one plus one, not the 40 set by the change, and
        // dirty has to be true again. The bookkeeping therefore comes after the callback.
        verifyRecorded(spec, edited, f.clock.now());

        // The area is trimmed, then cut: 70 letters between a tab and a space become 60 letters.
        f.state.setArea(u"\t"_s + QString(70, u'x') + u" "_s, spec.id);
        QCOMPARE(f.page(spec.id).area, QString(60, u'x'));
        // An area of nothing but spaces clears the field instead of storing an empty name.
        f.state.setArea(u"   "_s, spec.id);
        QVERIFY(!f.page(spec.id).area);
    }

    // A change into design or build starts the review of the stored page:
    // its job starts with the new status already stored.
    void statusChangesStartTheReviewAfterStoring()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        const LocalPage decision = f.addPage(p.id, PageKind::decision, u"Decisión"_s);
        const LocalPage spec = f.addPage(p.id, PageKind::spec, u"Spec"_s);
        // /bin/false exits at once with a failure, so a started job does no real work. The test
        // only needs the job to start.
        f.state.ai().setClaudeStatus(
            ClaudeCode::Status{u"/bin/false"_s, std::nullopt, true, std::nullopt, std::nullopt});
        QList<PageStatus> storedWhenStarted;
        connect(&f.state.ai(), &AIState::pmJobChanged, this, [&] {
            const auto &job = f.state.ai().pmJob();
            // The signal also fires when no job is running, so only running ones are noted. The
            // status is read from the store inside the handler, which is what proves it was stored
            // first.
            if (job && job->running) {
                QCOMPARE(job->title, u"Revisar "_s + Uuid::upper(spec.id));
                storedWhenStarted.append(f.page(spec.id).status);
            }
        });
        f.state.setStatus(PageStatus::launched, decision.id); // not a decision's status
        QCOMPARE(f.page(decision.id), decision);
        f.state.setStatus(PageStatus::design, spec.id);
        f.state.setStatus(PageStatus::design, spec.id); // already: nothing
        f.state.setStatus(PageStatus::launched, spec.id);
        f.state.setStatus(PageStatus::build, spec.id);
        // Of the four calls on the spec only two start a review: the repeated design is no change,
        // and launched is stored without one.
        QCOMPARE(storedWhenStarted, (QList<PageStatus>{PageStatus::design, PageStatus::build}));
        // Three stored changes: design, launched and build.
        QCOMPARE(f.page(spec.id).revision, spec.revision + 3);
    }
};

TAVORN_TEST_MAIN(PageEditsTest)
#include "tst_pageedits.moc"
