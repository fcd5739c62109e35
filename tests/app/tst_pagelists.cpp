/*
 * Checks the lists that AppState derives from the local store and the current selection, such as
 * pages, areas, ideas and versions. The tests put pages straight into the store and compare titles
 * in the order the state returns them. What pages() returns depends on the selected product's id,
 * while allPages() and pendingCount() need only a store. Since nothing tells the state to refresh,
 * the lists have to follow the store by themselves.
 */
#include "TavornTest.h"

#include "StateFixture.h"

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

class PageListsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs the getters first with no store and then with a store but no selection. All of them
    // have to give empty results instead of failing.
    void emptyWithoutStoreOrSelection()
    {
        StateFixture f;
        QVERIFY(f.state.products().isEmpty() && f.state.pages().isEmpty() && f.state.tree().isEmpty());
        QVERIFY(f.state.allPages().isEmpty() && f.state.areas().isEmpty() && f.state.areaPages(std::nullopt).isEmpty());
        QVERIFY(f.state.ideas().isEmpty() && f.state.versions().isEmpty());
        QVERIFY(!f.state.selectedProduct() && !f.state.liveVersionID());
        QCOMPARE(f.state.pendingCount(), 0);

        const Product product = StateFixture::makeProduct(u"Alfa"_s);
        f.openStore({product});
        LocalPage dirty = f.addPage(product.id, PageKind::doc, u"Guía"_s);
        dirty.dirty = true;
        // addPage stores the page before returning it, so a change to the returned copy needs a
        // put to count.
        f.state.store()->put(dirty);
        QVERIFY(f.state.pages().isEmpty()); // nothing selected
        QCOMPARE(f.state.products().size(), 1);
        QCOMPARE(f.state.allPages().size(), 1);
        // A dirty page is pending whether or not its product is selected.
        QCOMPARE(f.state.pendingCount(), 1);
    }

    // pages() filters by the selected id and does not need the product's own record. The second
    // page, under another id, shows that the filter still applies.
    void aSelectionWithoutItsProductStillListsItsPages()
    {
        StateFixture f;
        f.openStore();
        const QUuid orphanProduct = QUuid::createUuid();
        f.addPage(orphanProduct, PageKind::doc, u"Huérfana"_s);
        f.addPage(QUuid::createUuid(), PageKind::doc, u"De otro"_s);
        f.state.setSelectedProductID(orphanProduct);
        QVERIFY(!f.state.selectedProduct());
        QCOMPARE(titles(f.state.pages()), QStringList{u"Huérfana"_s});
    }

    // Reads the same list after an added page, a save, a removal, a change of product and a new
    // store. A list kept from an earlier read would fail at one of these steps.
    void thePagesFollowEveryChangeOfStoreAndSelection()
    {
        StateFixture f;
        const Product alfa = f.openWithProduct();
        const Product beta = StateFixture::makeProduct(u"Beta"_s);
        const LocalPage guide = f.addPage(alfa.id, PageKind::doc, u"Guía"_s);
        f.addPage(beta.id, PageKind::doc, u"De Beta"_s);
        QCOMPARE(titles(f.state.pages()), QStringList{u"Guía"_s});

        const LocalPage notes = f.addPage(alfa.id, PageKind::doc, u"Notas"_s);
        QCOMPARE(f.state.pages().size(), 2);
        f.state.saveLocal(guide.id, u"Guía nueva"_s, std::nullopt);
        QVERIFY(titles(f.state.pages()).contains(u"Guía nueva"_s));
        // A save of the text alone still moves the edit time the list shows.
        f.clock.advance(std::chrono::minutes(1));
        f.state.saveLocal(notes.id, std::nullopt, u"Texto"_s);
        // Looks the time up in the list, not in the store. A page that is not listed gives a null
        // QDateTime, which cannot equal the stored time.
        const auto edited = [&f](const QUuid &id) {
            for (const PageSummary &page : f.state.pages()) {
                if (page.id == id)
                    return page.editedAt;
            }
            return QDateTime();
        };
        QCOMPARE(edited(notes.id), f.state.localPage(notes.id)->editedAt);
        // The page goes straight from the store, without a call on the state, and still has to
        // leave the list.
        f.state.store()->remove(notes.id);
        QCOMPARE(titles(f.state.pages()), QStringList{u"Guía nueva"_s});

        f.state.setSelectedProductID(beta.id);
        QCOMPARE(titles(f.state.pages()), QStringList{u"De Beta"_s});
        f.state.setSelectedProductID(alfa.id);
        QCOMPARE(titles(f.state.pages()), QStringList{u"Guía nueva"_s});
        // A store for a new random id holds no pages, so nothing of the old one may still be
        // listed.
        f.state.setStore(std::make_unique<LocalStore>(QUuid::createUuid()));
        QVERIFY(f.state.pages().isEmpty());
    }

    void areasSkipReservedNamesAndKeepCase()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        // "Área 2" once composed and once as A + combining accent: one area.
        for (const char *area : {"Research", "Bocetos", "diseño", "Diseño", "Área 10", "Área 2", "A\u0301rea 2"}) {
            LocalPage page = f.addPage(p.id, PageKind::doc, QString::fromUtf8(area));
            page.area = QString::fromUtf8(area);
            f.state.store()->put(page);
        }
        f.addPage(p.id, PageKind::doc, u"Sin área"_s);
        const QStringList areas = f.state.areas();
        // Seven names give four areas: "Research" and "Bocetos" are reserved and left out, and the
        // two spellings of "Área 2" count once. "diseño" and "Diseño" stay apart because case
        // matters.
        QCOMPARE(areas.size(), 4);
        // Which spelling of "Área 2" stays depends on the store's order.
        QStringList firstTwo = areas.mid(0, 2);
        // Composing both names makes the comparison below independent of which spelling was kept.
        for (QString &name : firstTwo)
            name = name.normalized(QString::NormalizationForm_C);
        // Numbers inside names sort by value, so 2 comes before 10, unlike in a plain text
        // comparison.
        QCOMPARE(firstTwo, (QStringList{u"Área 2"_s, u"Área 10"_s}));
        QVERIFY(areas.contains(u"diseño"_s) && areas.contains(u"Diseño"_s));
        // The two differ only in case and have to be neighbours, in either order.
        QCOMPARE(qAbs(areas.indexOf(u"diseño"_s) - areas.indexOf(u"Diseño"_s)), 1);
        // A reserved name is missing from areas(), yet its pages can still be asked for.
        QCOMPARE(f.state.areaPages(u"Research"_s).size(), 1);
        // nullopt asks for the pages that have no area.
        QCOMPARE(titles(f.state.areaPages(std::nullopt)), QStringList{u"Sin área"_s});
    }

    void areaPagesOrder()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        // Stores one page in "Web" with the given number. Without a status the page keeps the one
        // addPage gave it.
        const auto add = [&](PageKind kind, const QString &title, std::optional<int> number,
                             std::optional<PageStatus> status = std::nullopt) {
            LocalPage page = f.addPage(p.id, kind, title);
            page.area = u"Web"_s;
            page.number = number;
            if (status)
                page.status = *status;
            f.state.store()->put(page);
        };
        add(PageKind::doc, u"Guía"_s, 1);
        add(PageKind::spec, u"sin número"_s, std::nullopt);
        add(PageKind::spec, u"diez"_s, 10);
        add(PageKind::spec, u"dos"_s, 2);
        add(PageKind::decision, u"a"_s, 4);
        add(PageKind::decision, u"B"_s, 4); // code points: B before a
        // The research status makes this spec an idea, so it is listed by ideas() and not among
        // the area's pages.
        add(PageKind::spec, u"idea"_s, 1, PageStatus::research);
        add(PageKind::changelog, u"Versión 1"_s, 1);
        // Specs come first, then decisions, then docs. Within a kind the number decides (2 before
        // 10, a missing one last), and then the title. Of the eight pages added, the idea and the
        // changelog are left out.
        QCOMPARE(titles(f.state.areaPages(u"Web"_s)),
                 (QStringList{u"dos"_s, u"diez"_s, u"sin número"_s, u"B"_s, u"a"_s, u"Guía"_s}));
        QCOMPARE(titles(f.state.ideas()), QStringList{u"idea"_s});
    }

    void versionsAndTheLiveOne()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        QUuid published;
        // The titles are added out of order, so the expected result cannot come from the order of
        // insertion.
        for (const char *title : {"Versión 1.9", "Versión 2", "Versión 1.10"}) {
            LocalPage page = f.addPage(p.id, PageKind::changelog, QString::fromUtf8(title));
            if (page.title == u"Versión 1.9"_s) {
                page.status = PageStatus::published;
                published = page.id;
                f.state.store()->put(page);
            }
        }
        // The parts of a version compare as numbers: 1.10 is above 1.9 because 10 is above 9,
        // although as text "1.9" would sort higher.
        QCOMPARE(titles(f.state.versions()), (QStringList{u"Versión 2"_s, u"Versión 1.10"_s, u"Versión 1.9"_s}));
        // The live version is the published one, even though two higher versions exist.
        QCOMPARE(f.state.liveVersionID(), published);
    }

    void ideasNewestFirst()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        for (int i = 0; i < 3; ++i) {
            LocalPage page = f.addPage(p.id, PageKind::spec, u"Idea %1"_s.arg(i));
            // Research and discovery both count as ideas. The middle page has the other status to
            // show that both are sorted together.
            page.status = i == 1 ? PageStatus::discovery : PageStatus::research;
            // Edit times lie a minute apart in the order of creation, so newest first has to
            // reverse that order.
            page.editedAt = f.clock.now().addSecs(i * 60);
            f.state.store()->put(page);
        }
        // A spec that keeps the status addPage gave it is not an idea.
        f.addPage(p.id, PageKind::spec, u"En concepto"_s);
        QCOMPARE(titles(f.state.ideas()), (QStringList{u"Idea 2"_s, u"Idea 1"_s, u"Idea 0"_s}));
    }

    void screenKindOnlyWhileNoPageIsOpen()
    {
        StateFixture f;
        f.state.setScreen(AppState::Screen::kind(PageKind::decision));
        QCOMPARE(f.state.screenKind(), PageKind::decision);
        // The id belongs to no stored page: having one selected is enough to hide the screen's
        // kind.
        f.state.setSelectedPageID(QUuid::createUuid());
        QVERIFY(!f.state.screenKind());
        f.state.setSelectedPageID(std::nullopt);
        // The kind was only hidden, not cleared, so it returns when the page closes.
        QCOMPARE(f.state.screenKind(), PageKind::decision);
        f.state.setScreen(AppState::Screen::area(u"Web"_s));
        QVERIFY(!f.state.screenKind());
    }
};

TAVORN_TEST_MAIN(PageListsTest)
#include "tst_pagelists.moc"
