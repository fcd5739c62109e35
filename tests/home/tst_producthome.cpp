/*
 * Checks the product home at three depths: the row arithmetic of FlowLayout, the card contents
 * ProductHomeModel derives from the state, and the ProductHome widget's drawing and reactions to
 * clicks. Tests that need a product build their own Fixture, put pages into its store, then ask
 * for the model again or construct the widget over the same state. Times are measured against the
 * fixture's clock, which moves when a test advances it. Where a visit matters, it has to begin
 * before the changes that should count as news.
 */
#include "TavornTest.h"

#include "AppearancePictures.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "app/SheetRequests.h"
#include "home/EmptyProductHome.h"
#include "home/FlowLayout.h"
#include "home/HomeParts.h"
#include "home/ProductHome.h"
#include "home/ProductHomeModel.h"
#include "home/SinceLastVisit.h"
#include "home/VisitsState.h"
#include "pm/PMState.h"
#include "services/production/ProductionState.h"
#include "ui/style/StyledButton.h"
#include "ui/style/ThemeApplier.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVariantAnimation>

using namespace tavorn;
using namespace tavorn::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The base is constructed before the members, so openWithProduct can already use the state. The
// product member is a copy: a change to it reaches the home only when it is put back in the store,
// as linkRepository does.
struct Fixture : StateFixture
{
    Product product = openWithProduct(u"Cometa"_s);
    int edits = 0;

    // Each page is edited a minute after the one before.
    LocalPage add(PageKind kind, const QString &title, PageStatus status, std::optional<int> number = std::nullopt,
                  const QString &content = {}, std::optional<QString> area = std::nullopt)
    {
        // addPage creates the page and the later put stores the altered copy under the same id.
        // The returned page therefore matches the store until someone puts another version of it.
        LocalPage page = addPage(product.id, kind, title);
        page.status = status;
        page.number = number;
        page.content = content;
        page.area = std::move(area);
        // The first page is dated 3540 seconds ago, the second 3480, and so on. Pages added later
        // are thus newer, which the tests of order rely on; up to 59 pages stay in the past.
        page.editedAt = clock.now().addSecs(-3600 + 60 * ++edits);
        state.store()->put(page);
        return page;
    }
    void linkRepository(const QString &repo)
    {
        product.githubRepo = repo;
        state.store()->setProducts({product});
    }
    // The enum value is the index into the cards, so both must keep the same order. The model is
    // computed afresh on each call; a card fetched earlier does not follow later changes and must
    // be fetched again.
    HomeCardModel card(HomeCardKind kind) const { return ProductHomeModel::of(state).cards.at(int(kind)); }
};

// Keeps the order of the rows, so a single comparison checks both which pages a card picks and how
// it sorts them.
QStringList rowTitles(const QList<HomeRowModel> &rows)
{
    QStringList titles;
    for (const HomeRowModel &row : rows)
        titles.append(row.page.title);
    return titles;
}

// A product in full swing: specs in every phase, decisions, versions, open
// questions, a failed deployment and merged pull requests since the visit.
void fillBusyProduct(Fixture &f)
{
    f.add(PageKind::spec, u"Pago con tarjeta"_s, PageStatus::build, 3,
          u"## Preguntas abiertas\n- [ ] ¿Aceptamos Bizum?"
          "\n- [ ] ¿Qué pasa si falla el banco?"_s,
          u"Pagos"_s);
    f.add(PageKind::spec, u"Registro con correo"_s, PageStatus::design, 2, {}, u"Cuentas"_s);
    const LocalPage done = f.add(PageKind::spec, u"Buscador"_s, PageStatus::build, 1);
    f.add(PageKind::spec, u"Modo oscuro"_s, PageStatus::research, 4);
    f.add(PageKind::spec, u"Exportar a PDF"_s, PageStatus::discovery, 5);
    f.add(PageKind::decision, u"Usar Stripe"_s, PageStatus::proposed, 1);
    f.add(PageKind::changelog, u"1.2.0"_s, PageStatus::published, 1);
    f.add(PageKind::doc, u"Cómo empezar"_s, PageStatus::draft);
    // The visit records the statuses as they are here. What was added above, version 1.2.0
    // included, is old news; the launch and version 1.3.0 below are changes since the visit.
    f.state.visits().beginVisit(f.product.id);
    // Only a copy with the same id and a new status is put, so the store sees spec 1 move from
    // build to launched. That yields the chip for S-1.
    LocalPage launched = done;
    launched.status = PageStatus::launched;
    f.state.store()->put(launched);
    f.add(PageKind::changelog, u"1.3.0"_s, PageStatus::draft, 2);

    ProductionSnapshot snapshot;
    // This deployment has no creation date. The alert that the last deployment failed appears all
    // the same, because it describes the present state and not something that happened after the
    // mark.
    VercelDeployment failed;
    failed.uid = u"d1"_s;
    failed.state = u"ERROR"_s;
    snapshot.vercel = VercelState{u"web"_s, {failed}};
    GitHubState gitHub;
    GitHubCommit merge;
    merge.message = u"Merge pull request #41 from ana/pago"_s;
    // Thirty seconds after the visit makes the merge news now, yet old once a test advances the
    // clock by 60 seconds and closes the card.
    merge.gitAuthorDate = f.clock.now().addSecs(30);
    gitHub.commits = {merge};
    snapshot.gitHub = gitHub;
    ProductionState::SnapshotByProduct all;
    all.insert(f.product.id, snapshot);
    f.state.production().setProduction(all);
}

} // namespace

// Qt Test runs the private slots and takes the rows of a test from the slot with the same name
// plus _data. The two need not be neighbours: relativeTimesMoveOn stands between summaryLine_data
// and summaryLine.
class ProductHomeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void flowLayoutBreaksRows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<QList<QList<int>>>("rows");
        QTest::addColumn<QSize>("size");
        const QList<QSize> two{{30, 20}, {40, 28}};
        // An empty list gives one row without items, not zero rows, and its size is still 0 by 0.
        QTest::newRow("no items") << 100 << QList<QSize>() << QList<QList<int>>{{}} << QSize(0, 0);
        // The two items need 30 + 6 + 40 = 76 pixels, so 75 is the widest width that still wraps.
        // The height is then the tallest item of each row plus one gap: 20 + 6 + 28 = 54.
        QTest::newRow("75 wraps") << 75 << two << QList<QList<int>>{{0}, {1}} << QSize(40, 20 + 6 + 28);
        QTest::newRow("76 fits") << 76 << two << QList<QList<int>>{{0, 1}} << QSize(76, 28);
        // Without a limit the widths and two gaps add up: 500 + 700 + 900 + 12 = 2112.
        QTest::newRow("unlimited") << FlowLayout::unlimited << QList<QSize>{{500, 10}, {700, 10}, {900, 10}}
                                   << QList<QList<int>>{{0, 1, 2}} << QSize(2112, 10);
        // An item wider than the layout is neither dropped nor shrunk. The 80 pixel item takes its
        // own row and makes the size wider than the 50 available; three rows and two gaps give 42
        // in height.
        QTest::newRow("too wide stands alone")
            << 50 << QList<QSize>{{20, 10}, {80, 10}, {20, 10}} << QList<QList<int>>{{0}, {1}, {2}} << QSize(80, 42);
    }

    void flowLayoutBreaksRows()
    {
        QFETCH(int, width);
        QFETCH(QList<QSize>, sizes);
        QFETCH(QList<QList<int>>, rows);
        QFETCH(QSize, size);
        // Arranging needs no widgets, so the row breaking can be checked on plain sizes. The
        // spacing passed here and to sizeOf must be the same, or the size would not belong to
        // these rows.
        const QList<FlowLayout::Row> arranged = FlowLayout::arrange(width, sizes, 6);
        QList<QList<int>> indices;
        for (const FlowLayout::Row &row : arranged)
            indices.append(row.indices);
        QCOMPARE(indices, rows);
        QCOMPARE(FlowLayout::sizeOf(arranged, 6), size);
    }

    void flowLayoutPlacesWidgets()
    {
        QWidget host;
        auto *flow = new FlowLayout(6, &host);
        QList<QWidget *> items;
        for (const int width : {30, 40}) {
            auto *item = new QWidget(&host);
            item->setFixedSize(width, 20);
            flow->addWidget(item);
            items.append(item);
        }
        // Setting the geometry directly runs the layout without showing the host. At 75 the second
        // item moves below the first, at y = 20 + 6, and the height becomes 20 + 6 + 20 = 46; at
        // 76 it sits beside it, at x = 30 + 6.
        flow->setGeometry(QRect(0, 0, 75, 100));
        QCOMPARE(items[1]->geometry(), QRect(0, 26, 40, 20));
        QCOMPARE(flow->heightForWidth(75), 46);
        flow->setGeometry(QRect(0, 0, 76, 100));
        QCOMPARE(items[1]->geometry(), QRect(36, 0, 40, 20));
    }

    void inProgressShowsSixRowsByPhase()
    {
        Fixture f;
        f.add(PageKind::spec, u"build"_s, PageStatus::build, 1);
        f.add(PageKind::spec, u"design old"_s, PageStatus::design, 2);
        f.add(PageKind::spec, u"concept"_s, PageStatus::concept_, 3);
        f.add(PageKind::spec, u"design new"_s, PageStatus::design, 4);
        f.add(PageKind::spec, u"idea"_s, PageStatus::research, 5);
        f.add(PageKind::spec, u"done"_s, PageStatus::launched, 6);
        f.add(PageKind::spec, u"build 2"_s, PageStatus::build, 7);
        f.add(PageKind::spec, u"build 3"_s, PageStatus::build, 8);
        // Eight specs give a count of six: the research spec belongs to the ideas card and the
        // launched one is finished. Phases run from concept to build, and within a phase the later
        // page comes first. Number and edit time rise together here, so the test does not tell
        // which of them decides.
        HomeCardModel card = f.card(HomeCardKind::inProgress);
        QCOMPARE(card.count, 6);
        QCOMPARE(card.more, std::nullopt);
        QCOMPARE(rowTitles(card.rows),
                 (QStringList{u"concept"_s, u"design new"_s, u"design old"_s, u"build 3"_s, u"build 2"_s, u"build"_s}));

        // The seventh open spec goes over the limit: the count tells the full number, the rows
        // stop at six, and only now does the card offer the whole list.
        f.add(PageKind::spec, u"seventh"_s, PageStatus::concept_, 9);
        card = f.card(HomeCardKind::inProgress);
        QCOMPARE(card.count, 7);
        QCOMPARE(card.rows.size(), 6);
        QCOMPARE(card.more, std::optional(u"Ver todas las specs"_s));
        ProductHomeModel::openMore(f.state, HomeCardKind::inProgress);
        QCOMPARE(f.state.screen(), AppScreen::kind(PageKind::spec));

        // On the ideas card the extra link offers to write down another idea, so one row is enough
        // for it to appear. It does not depend on a row limit as in the card above.
        const HomeCardModel ideas = f.card(HomeCardKind::ideas);
        QCOMPARE(rowTitles(ideas.rows), QStringList{u"idea"_s});
        QCOMPARE(ideas.more, std::optional(u"Apuntar una"_s));
        QCOMPARE(f.card(HomeCardKind::recent).rows.first().page.title, u"seventh"_s);
        QVERIFY(f.card(HomeCardKind::recent).rows.first().showKind);
        QCOMPARE(f.card(HomeCardKind::recent).count, std::nullopt);
    }

    void emptyCardsAndVersions()
    {
        Fixture f;
        // The accepted decision gives the product a page without filling the cards checked here,
        // so their empty state is seen in a product that has content.
        f.add(PageKind::decision, u"Una decisión"_s, PageStatus::accepted, 1);
        QCOMPARE(f.card(HomeCardKind::inProgress).count, 0);
        QCOMPARE(f.card(HomeCardKind::inProgress).emptyText, std::optional(u"No hay specs abiertas."_s));
        QCOMPARE(f.card(HomeCardKind::ideas).more, std::nullopt);
        QCOMPARE(f.card(HomeCardKind::toDecide).count, 0); // accepted is not pending
        QCOMPARE(f.card(HomeCardKind::openQuestions).emptyButton, std::nullopt);

        HomeCardModel versions = f.card(HomeCardKind::versions);
        QCOMPARE(versions.emptyText,
                 std::optional(u"Conecta GitHub y cada release será una versión con las specs que trae."_s));
        QCOMPARE(versions.emptyButton, std::optional(u"Conectar GitHub"_s));
        QCOMPARE(versions.more, std::nullopt);
        // The empty action depends on the same state as the button's text: without a repository it
        // opens the GitHub connection sheet, with one it writes a version by hand. Text and action
        // have to change together.
        ProductHomeModel::runEmptyAction(f.state, HomeCardKind::versions);
        QCOMPARE(f.state.sheets().connecting(), std::optional(Service(Service::github)));

        f.linkRepository(u"ana/cometa"_s);
        versions = f.card(HomeCardKind::versions);
        QCOMPARE(versions.emptyText,
                 std::optional(u"Aún no hay releases en GitHub. Al publicar uno, aparecerá aquí."_s));
        QCOMPARE(versions.emptyButton, std::optional(u"Escribir una a mano"_s));
        ProductHomeModel::runEmptyAction(f.state, HomeCardKind::versions);
        // With nothing selected the null id stands in, so a missing selection fails at the check
        // below and an empty optional is never read.
        const std::optional<LocalPage> written = f.state.localPage(f.state.selectedPageID().value_or(QUuid()));
        QVERIFY(written);
        QCOMPARE(written->kind, PageKind::changelog);
    }

    void versionsGroupDraftsWithTheirSpecs()
    {
        Fixture f;
        const LocalPage draft = f.add(PageKind::changelog, u"2.0"_s, PageStatus::draft, 2);
        for (int i = 0; i < 3; ++i)
            f.state.relate(draft.id, f.add(PageKind::spec, u"S%1"_s.arg(i), PageStatus::build, 10 + i).id);
        // The related decision must not be counted: of the draft's four relations the row shows
        // three specs.
        f.state.relate(draft.id, f.add(PageKind::decision, u"D"_s, PageStatus::proposed, 1).id);
        const HomeCardModel versions = f.card(HomeCardKind::versions);
        QCOMPARE(versions.count, 1);
        QCOMPARE(versions.more, std::optional(u"Ver todas"_s));
        QCOMPARE(versions.rows.size(), 1);
        QCOMPARE(versions.rows.first().trailingText, u"3 specs"_s);
        QVERIFY(versions.published.isEmpty());
        // A version without related specs has no count at all, rather than a zero. The page is
        // added after the card was fetched, so it does not disturb the count of 1 above.
        QCOMPARE(ProductHomeModel::specCount(f.state, f.add(PageKind::changelog, u"x"_s, PageStatus::draft).id),
                 std::nullopt);
    }

    // One row per page: its area, or none for an empty text.
    void summaryLine_data()
    {
        QTest::addColumn<QStringList>("areas");
        QTest::addColumn<QString>("summary");
        QTest::newRow("one page") << QStringList{QString()} << u"1 página · última edición hace 1 hora"_s;
        QTest::newRow("areas") << QStringList{u"Pagos"_s, u"Cuentas"_s, QString()}
                               << u"3 páginas · 2 áreas · última edición hace 1 hora"_s;
        // Areas are counted once each however many pages share them; when none is left to count,
        // the summary drops that part.
        QTest::newRow("one area, twice") << QStringList{u"Pagos"_s, u"Pagos"_s}
                                         << u"2 páginas · 1 área · última edición hace 1 hora"_s;
        QTest::newRow("research is no area")
            << QStringList{AppState::researchArea, u"Pagos"_s} << u"2 páginas · 1 área · última edición hace 1 hora"_s;
    }

    // The home's "hace …" moves on as time passes, with nothing else changed.
    void relativeTimesMoveOn()
    {
        Fixture f;
        LocalPage page = f.addPage(f.product.id, PageKind::doc, u"Guía"_s);
        // Twenty seconds old now, the page is 200 seconds old after the three minutes added below,
        // which is shown as whole minutes, rounded down to 3.
        page.editedAt = f.clock.now().addSecs(-20);
        f.state.store()->put(page);
        ProductHome home(f.state);
        home.resize(1100, 900);
        home.show();
        // Looks up the labels anew on each call, so it still works if the home replaces them.
        // Hidden labels are left out, which is why the home must be shown first.
        const auto shown = [&home] {
            QStringList texts;
            for (const QLabel *label : home.findChildren<QLabel *>()) {
                if (label->isVisible())
                    texts.append(label->text());
            }
            return texts.join(u'|');
        };
        QTRY_VERIFY2(shown().contains(u"hace 20 segundos"_s), qPrintable(shown()));
        f.clock.advance(std::chrono::minutes(3));
        QTRY_VERIFY2(shown().contains(u"hace 3 minutos"_s), qPrintable(shown()));
        QVERIFY(!shown().contains(u"hace 20 segundos"_s));
    }

    void summaryLine()
    {
        QFETCH(QStringList, areas);
        QFETCH(QString, summary);
        Fixture f;
        for (const QString &area : areas) {
            LocalPage page = f.addPage(f.product.id, PageKind::doc, u"Guía"_s);
            page.area = area.isEmpty() ? std::nullopt : std::optional(area);
            page.editedAt = f.clock.now().addSecs(-3600);
            f.state.store()->put(page);
        }
        QCOMPARE(ProductHomeModel::of(f.state).summary, summary);
        // The summary names areas exactly when the state has some, so the two ways of deciding
        // what counts as an area cannot drift apart.
        QCOMPARE(ProductHomeModel::of(f.state).summary.count(u"área"_s) > 0, !f.state.areas().isEmpty());
    }

    void homeDrawsItsCardsAndFollowsClicks()
    {
        Fixture f;
        ThemeApplier theme;
        fillBusyProduct(f);
        ProductHome home(f.state);
        // A product with pages has HomeWithPages as its content; with other content the cast gives
        // null and the test stops here.
        auto *page = qobject_cast<HomeWithPages *>(home.content());
        QVERIFY(page);
        QCOMPARE(page->findChildren<HomeCard *>().size(), 6);
        auto *since = page->findChild<SinceLastVisit *>();
        QVERIFY(since);
        // The order matters: the failed deployment leads, then pull requests, launched specs and
        // new versions.
        QStringList chips;
        for (const StyledButton *chip : since->chips())
            chips.append(chip->accessibleName());
        QCOMPARE(chips,
                 (QStringList{u"El último despliegue de la web ha fallado"_s, u"1 PR fusionado"_s,
                              u"S-1 pasó a Lanzada"_s, u"Versión 1.3.0 nueva"_s}));

        // Closing the card leaves the event alert alone.
        f.clock.advance(60s);
        const QDateTime visited = f.state.visits().visitMarks().value(f.product.id).date;
        since->closeButton()->click();
        // It folds up first; the visit ends after.
        QVERIFY(since->findChild<QVariantAnimation *>());
        // The old date shows that the click has only started the animation. Code that reads the
        // mark right after a click still sees the previous visit.
        QCOMPARE(f.state.visits().visitMarks().value(f.product.id).date, visited);
        QTRY_COMPARE(page->shown().since.size(), 1);
        // The card is looked up again because the refresh may have replaced it; the earlier
        // pointer should not be used from here on. The one chip left is the failed deployment.
        QTRY_COMPARE(page->findChild<SinceLastVisit *>()->chips().size(), 1);

        // The caller owns the menu and deletes it after reading its entries.
        QMenu *menu = page->buildNewPageMenu();
        QStringList entries;
        for (const QAction *action : menu->actions())
            entries.append(action->text());
        QCOMPARE(entries,
                 (QStringList{u"Nueva spec"_s, u"Nueva decisión"_s, u"Nueva versión"_s, u"Nueva guía de ayuda"_s}));
        delete menu;

        f.state.ai().setClaudeStatus(std::nullopt);
        page->documentButton()->click();
        QVERIFY(f.state.sheets().showingAISettings());

        // Signed in with a code folder linked: that folder is documented and
        // stays the product's; no chooser opens.
        f.state.sheets().setShowingAISettings(false);
        QTemporaryDir code;
        f.state.pm().setRepoFolder(code.path(), f.product.id);
        // The path names a program that exits at once with failure, so a started job has no real
        // tool to run. The status still counts as signed in, which leads the button past the
        // settings sheet.
        f.state.ai().setClaudeStatus(ClaudeCode::Status{u"/bin/false"_s, u"2.0.0"_s, true, u"claude.ai"_s, {}});
        int asked = 0;
        // The chooser counts its calls and would answer with a different folder, so an unwanted
        // call would show both in the counter and in the product's folder.
        page->setFolderChooser([&asked](const std::optional<QString> &) {
            ++asked;
            return std::optional<QString>(QDir::homePath());
        });
        page->documentButton()->click();
        // The job may appear only after events have run, so the test waits for it before reading
        // its title.
        QTRY_VERIFY(f.state.ai().pmJob());
        QCOMPARE(f.state.ai().pmJob()->title, u"Documentar Cometa"_s);
        QCOMPARE(asked, 0);
        QCOMPARE(f.state.pm().repoFolder(f.product.id), std::optional<QString>(code.path()));

        HomeRow *row = page->findChild<HomeRow *>();
        QVERIFY(row);
        // The id is copied before the click, since opening the page may destroy the row.
        const QUuid id = row->page().id;
        row->click();
        QTRY_COMPARE(f.state.selectedPageID(), std::optional(id));
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<bool>("busy");
        for (const bool busy : {true, false}) {
            for (const QString &appearance : {u"dark"_s, u"light"_s})
                QTest::newRow(qPrintable(appearance + (busy ? u", busy"_s : u", empty"_s))) << appearance << busy;
        }
    }

    void pictures()
    {
        QFETCH(bool, busy);
        // The test fetches only the busy column itself. This object comes before the theme and the
        // widgets, so that it is in place when they are built.
        const PictureAppearance appearance;
        ThemeApplier theme;
        Fixture f;
        if (busy)
            fillBusyProduct(f);
        ProductHome home(f.state);
        home.resize(1100, busy ? 1480 : 720);
        home.show();
        // The window must be exposed and the pending events handled before the picture is saved,
        // or it could catch a layout that is not finished.
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        QCoreApplication::processEvents();
        QVERIFY(appearance.save(home, busy ? u"home-busy"_s : u"home-empty"_s));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so moc's output has to be included after it.
TAVORN_TEST_MAIN(ProductHomeTest)
#include "tst_producthome.moc"
