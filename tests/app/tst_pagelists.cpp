#include "TavornTest.h"

#include "StateFixture.h"

using namespace tavorn;
using namespace tavorn::test;

class PageListsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyWithoutStoreOrSelection()
    {
        StateFixture f;
        QVERIFY(f.state.products().isEmpty() && f.state.pages().isEmpty() && f.state.tree().isEmpty());
        QVERIFY(f.state.allPages().isEmpty() && f.state.areas().isEmpty() && f.state.areaPages(std::nullopt).isEmpty());
        QVERIFY(f.state.ideas().isEmpty() && f.state.versions().isEmpty());
        QVERIFY(!f.state.selectedProduct() && !f.state.liveVersionID());
        QCOMPARE(f.state.pendingCount(), 0);

        const Product product = StateFixture::makeProduct(QStringLiteral("Alfa"));
        f.openStore({product});
        LocalPage dirty = f.addPage(product.id, PageKind::doc, QStringLiteral("Guía"));
        dirty.dirty = true;
        f.state.store()->put(dirty);
        QVERIFY(f.state.pages().isEmpty()); // nothing selected
        QCOMPARE(f.state.products().size(), 1);
        QCOMPARE(f.state.allPages().size(), 1);
        QCOMPARE(f.state.pendingCount(), 1);
    }

    void aSelectionWithoutItsProductStillListsItsPages()
    {
        StateFixture f;
        f.openStore();
        const QUuid orphanProduct = QUuid::createUuid();
        f.addPage(orphanProduct, PageKind::doc, QStringLiteral("Huérfana"));
        f.addPage(QUuid::createUuid(), PageKind::doc, QStringLiteral("De otro"));
        f.state.setSelectedProductID(orphanProduct);
        QVERIFY(!f.state.selectedProduct());
        QCOMPARE(titles(f.state.pages()), QStringList{QStringLiteral("Huérfana")});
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
        f.addPage(p.id, PageKind::doc, QStringLiteral("Sin área"));
        const QStringList areas = f.state.areas();
        QCOMPARE(areas.size(), 4);
        // Which spelling of "Área 2" stays depends on the store's order.
        QStringList firstTwo = areas.mid(0, 2);
        for (QString &name : firstTwo)
            name = name.normalized(QString::NormalizationForm_C);
        QCOMPARE(firstTwo, (QStringList{QStringLiteral("Área 2"), QStringLiteral("Área 10")}));
        QVERIFY(areas.contains(QStringLiteral("diseño")) && areas.contains(QStringLiteral("Diseño")));
        QCOMPARE(qAbs(areas.indexOf(QStringLiteral("diseño")) - areas.indexOf(QStringLiteral("Diseño"))), 1);
        QCOMPARE(f.state.areaPages(QStringLiteral("Research")).size(), 1);
        QCOMPARE(titles(f.state.areaPages(std::nullopt)), QStringList{QStringLiteral("Sin área")});
    }

    void areaPagesOrder()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        const auto add = [&](PageKind kind, const QString &title, std::optional<int> number,
                             std::optional<PageStatus> status = std::nullopt) {
            LocalPage page = f.addPage(p.id, kind, title);
            page.area = QStringLiteral("Web");
            page.number = number;
            if (status)
                page.status = *status;
            f.state.store()->put(page);
        };
        add(PageKind::doc, QStringLiteral("Guía"), 1);
        add(PageKind::spec, QStringLiteral("sin número"), std::nullopt);
        add(PageKind::spec, QStringLiteral("diez"), 10);
        add(PageKind::spec, QStringLiteral("dos"), 2);
        add(PageKind::decision, QStringLiteral("a"), 4);
        add(PageKind::decision, QStringLiteral("B"), 4); // code points: B before a
        add(PageKind::spec, QStringLiteral("idea"), 1, PageStatus::research);
        add(PageKind::changelog, QStringLiteral("Versión 1"), 1);
        QCOMPARE(titles(f.state.areaPages(QStringLiteral("Web"))),
                 (QStringList{QStringLiteral("dos"), QStringLiteral("diez"), QStringLiteral("sin número"),
                              QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("Guía")}));
        QCOMPARE(titles(f.state.ideas()), QStringList{QStringLiteral("idea")});
    }

    void versionsAndTheLiveOne()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        QUuid published;
        for (const char *title : {"Versión 1.9", "Versión 2", "Versión 1.10"}) {
            LocalPage page = f.addPage(p.id, PageKind::changelog, QString::fromUtf8(title));
            if (page.title == QStringLiteral("Versión 1.9")) {
                page.status = PageStatus::published;
                published = page.id;
                f.state.store()->put(page);
            }
        }
        QCOMPARE(titles(f.state.versions()), (QStringList{QStringLiteral("Versión 2"), QStringLiteral("Versión 1.10"),
                                                           QStringLiteral("Versión 1.9")}));
        QCOMPARE(f.state.liveVersionID(), published);
    }

    void ideasNewestFirst()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        for (int i = 0; i < 3; ++i) {
            LocalPage page = f.addPage(p.id, PageKind::spec, QStringLiteral("Idea %1").arg(i));
            page.status = i == 1 ? PageStatus::discovery : PageStatus::research;
            page.editedAt = f.clock.now().addSecs(i * 60);
            f.state.store()->put(page);
        }
        f.addPage(p.id, PageKind::spec, QStringLiteral("En concepto"));
        QCOMPARE(titles(f.state.ideas()),
                 (QStringList{QStringLiteral("Idea 2"), QStringLiteral("Idea 1"), QStringLiteral("Idea 0")}));
    }

    void screenKindOnlyWhileNoPageIsOpen()
    {
        StateFixture f;
        f.state.setScreen(AppState::Screen::kind(PageKind::decision));
        QCOMPARE(f.state.screenKind(), PageKind::decision);
        f.state.setSelectedPageID(QUuid::createUuid());
        QVERIFY(!f.state.screenKind());
        f.state.setSelectedPageID(std::nullopt);
        QCOMPARE(f.state.screenKind(), PageKind::decision);
        f.state.setScreen(AppState::Screen::area(QStringLiteral("Web")));
        QVERIFY(!f.state.screenKind());
    }
};

TAVORN_TEST_MAIN(PageListsTest)
#include "tst_pagelists.moc"
