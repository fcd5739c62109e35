// The board of phases: which specs it shows and where, its count, column
// widths and the pull requests its cards cite, then the screen itself: its
// header, inbox, folded column and the production load it starts.
#include "AppearancePictures.h"
#include "BlockingWait.h"
#include "GitHubServices.h"
#include "PhaseBoardFixture.h"
#include "TavornTest.h"

#include "app/SheetRequests.h"
#include "github/GitHubFeature.h"
#include "github/GitHubRecords.h"
#include "services/production/ProductionState.h"
#include "tasks/BoardCard.h"
#include "tasks/BoardColumn.h"
#include "tasks/BoardView.h"
#include "tasks/CollapsedColumn.h"
#include "tasks/InboxColumn.h"
#include "tasks/PhaseBoard.h"
#include "tasks/PhaseBoardHeader.h"
#include "tasks/PhaseBoardView.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/StyledButton.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using test::PhaseBoardFixture;

// Specs of every sort a filter must tell apart, and a decision that must
// never show.
struct FilterBoard
{
    PhaseBoardFixture x;

    // Numbers, areas and texts overlap on purpose. Two areas differ only in the case of the first
    // letter, one spec has no number, one has no area, and the decision shares both its number and
    // the word "Login" with a spec, so a filter that is too loose returns one title too many.
    FilterBoard()
    {
        x.add(u"Login con Apple"_s, PageStatus::design, 7, u"Cuenta"_s);
        x.add(u"Pago con tarjeta"_s, PageStatus::build, 12, u"Pagos"_s);
        // Without a number this spec has no code, so the query "s-" must miss it. Its area is
        // "pagos" in lower case, so a filter on "Pagos" must miss it too.
        x.add(u"Exportar"_s, PageStatus::research, std::nullopt, u"pagos"_s);
        // The only spec here without an area and the only one given a body. The rows for "Sin
        // área" and "Cambios" both expect it alone.
        x.add(u"Color del botón"_s, PageStatus::concept_, 3, std::nullopt, 10,
              u"> Cambio pedido a Tavorn.\n\nEl botón de pagar, en verde."_s);
        // Kept out by its kind alone: number 7 and the word "Login" would otherwise make it a
        // second hit for "s-7" and "login".
        x.add(u"Login con Google"_s, PageStatus::design, 7, std::nullopt, 10, QString(), PageKind::decision);
    }
};

QJsonObject pull(int number, const QString &title, const QString &branch, const QString &body = QString())
{
    QJsonObject object{{u"number"_s, number},
                       {u"title"_s, title},
                       {u"html_url"_s, u"https://github.com/octo/app/pull/%1"_s.arg(number)},
                       {u"state"_s, u"open"_s},
                       {u"head"_s, QJsonObject{{u"ref"_s, branch}}},
                       {u"labels"_s, QJsonArray()},
                       {u"created_at"_s, u"2026-03-01T09:00:00Z"_s}};
    // Without a body the key is left out altogether, so the reader also meets pull requests that
    // have no such field.
    if (!body.isEmpty())
        object.insert(u"body"_s, body);
    return object;
}

// A product linked to a public repository of the GitHub stand-in.
struct LinkedBoard
{
    PhaseBoardFixture x;
    test::GitHubServices gitHub;

    explicit LinkedBoard(const QJsonArray &pulls)
    {
        x.f.state.github().setEndpoints(gitHub.endpoints());
        gitHub.load(QJsonObject{
            {u"repos"_s,
             QJsonArray{QJsonObject{
                 {u"id"_s, 1}, {u"full_name"_s, u"octo/app"_s}, {u"private"_s, false}, {u"pulls"_s, pulls}}}}});
        link(x.product.id);
    }

    // Gives a product the repository "octo/app". The list is read, changed and written back whole,
    // so the product must already be in the store; an id that is not there leaves the list as it
    // was. Two products may share the repository, and pullReads() then counts the reads of both.
    void link(const QUuid &productID)
    {
        QList<Product> products = x.f.state.store()->products();
        for (Product &each : products) {
            if (each.id == productID)
                each.githubRepo = u"octo/app"_s;
        }
        x.f.state.store()->setProducts(products);
    }

    qsizetype pullReads() const { return gitHub.requests(u"GET"_s, u"/repos/octo/app/pulls"_s).size(); }
};

// Flattens the phases into one list, in the order of the columns and, within a column, of its
// specs. A caller that does not care about the order has to sort the result.
QStringList titlesOf(const QList<QList<PageSummary>> &phases)
{
    QStringList titles;
    for (const QList<PageSummary> &phase : phases)
        titles += test::titles(phase);
    return titles;
}

} // namespace

// Qt Test runs each private slot as a test and pairs a slot with the one of the same name ending
// in _data, running it once for each row. The tests build their own fixture, so no state passes
// from one row or test to the next.
class PhaseBoardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The column names must match the variables that QFETCH reads in the test below. "shown" may
    // list titles in whatever order, because both sides are sorted before they are compared.
    void theFilterKeepsWhatItNames_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<std::optional<QString>>("area");
        QTest::addColumn<bool>("onlyChanges");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("count");
        // An empty optional means no area filter. An optional that holds an empty string is
        // something else: it asks for the specs that have no area, as the "Sin área" row does.
        const std::optional<QString> all;
        const QStringList specs{u"Login con Apple"_s, u"Pago con tarjeta"_s, u"Exportar"_s, u"Color del botón"_s};
        QTest::newRow("nothing: every spec, never a decision") << QString() << all << false << specs << u"4 specs"_s;
        QTest::newRow("a code in lower case")
            << u"s-7"_s << all << false << QStringList{u"Login con Apple"_s} << u"1 spec"_s;
        QTest::newRow("a word of the title")
            << u"login"_s << all << false << QStringList{u"Login con Apple"_s} << u"1 spec"_s;
        // The query is found inside the codes S-7, S-12 and S-3, though no title contains it.
        // "Exportar" has no number, so only its title could match.
        QTest::newRow("no number: title only")
            << u"s-"_s << all << false << QStringList{u"Login con Apple"_s, u"Pago con tarjeta"_s, u"Color del botón"_s}
            << u"3 specs"_s;
        QTest::newRow("blanks filter nothing") << u" \t "_s << all << false << specs << u"4 specs"_s;
        QTest::newRow("blanks around a word")
            << u"  EXPORT\t"_s << all << false << QStringList{u"Exportar"_s} << u"1 spec"_s;
        // Spaces and tabs around the query are dropped, as the rows above show, but a line break
        // stays part of it. No title contains "export" followed by a line break, so nothing is
        // left.
        QTest::newRow("a line break is no blank") << u"export\n"_s << all << false << QStringList() << u"0 specs"_s;
        QTest::newRow("an area, exactly")
            << QString() << std::optional(u"Pagos"_s) << false << QStringList{u"Pago con tarjeta"_s} << u"1 spec"_s;
        QTest::newRow("Sin área") << QString() << std::optional(QString()) << false << QStringList{u"Color del botón"_s}
                                  << u"1 spec"_s;
        QTest::newRow("Cambios") << QString() << all << true << QStringList{u"Color del botón"_s} << u"1 spec"_s;
        // The filters add up: the one spec that passes "Cambios" has no area, so asking for
        // "Pagos" as well leaves nothing.
        QTest::newRow("Cambios in an area")
            << QString() << std::optional(u"Pagos"_s) << true << QStringList() << u"0 specs"_s;
    }

    void theFilterKeepsWhatItNames()
    {
        QFETCH(QString, query);
        QFETCH(std::optional<QString>, area);
        QFETCH(bool, onlyChanges);
        QFETCH(QStringList, shown);
        QFETCH(QString, count);
        FilterBoard board;
        const PhaseBoard model = PhaseBoard::of(board.x.f.state, {area, query, onlyChanges});
        QStringList titles = titlesOf(model.phases);
        // The model lists by phase, so "Exportar" (research) comes before "Login con Apple"
        // (design), while the rows follow the order in which the specs were added. Sorting both
        // sides leaves only the question of which specs are shown.
        titles.sort();
        shown.sort();
        QCOMPARE(titles, shown);
        QCOMPARE(PhaseBoard::countText(model.count), count);
    }

    // Each phase holds its specs, the most recently edited first; the
    // launched ones count while folded.
    void specsGoToTheirPhaseNewestFirst()
    {
        PhaseBoardFixture x;
        // The last argument sets how long ago the spec was edited, larger being older. Added as
        // 300, 1 and 60, the three must come out as 1, 60, 300: Reciente, Media, Antigua.
        x.add(u"Antigua"_s, PageStatus::design, 1, std::nullopt, 300);
        x.add(u"Reciente"_s, PageStatus::design, 2, std::nullopt, 1);
        x.add(u"Media"_s, PageStatus::design, 3, std::nullopt, 60);
        x.add(u"Fuera"_s, PageStatus::launched, 4);
        const PhaseBoard model = PhaseBoard::of(x.f.state, {});
        // The position in this list is also the index into model.phases, so design is 3 and
        // launched is 5 below. A change in the order of the columns moves those indexes too.
        QCOMPARE(PhaseBoard::columns(),
                 (QList<PageStatus>{PageStatus::research, PageStatus::discovery, PageStatus::concept_,
                                    PageStatus::design, PageStatus::build, PageStatus::launched}));
        QCOMPARE(test::titles(model.phases[3]), (QStringList{u"Reciente"_s, u"Media"_s, u"Antigua"_s}));
        QCOMPARE(test::titles(model.phases[5]), QStringList{u"Fuera"_s});
        QCOMPARE(model.count, 4);
        // Nothing here has written the fold setting, so this is the value a new user gets.
        QVERIFY(model.doneCollapsed);
    }

    void columnsShareTheBoardWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("folded");
        QTest::addColumn<bool>("inbox");
        QTest::addColumn<double>("column");
        // Five open columns of 294.8 take 1474 of the 1600, which leaves 126 for everything that
        // is not an open column.
        QTest::newRow("folded, no inbox") << 1600.0 << true << false << 294.8;
        // The inbox counts as a sixth column of the same width: 6 × 244 = 1464, leaving 136, which
        // is 10 more than without it.
        QTest::newRow("folded, inbox") << 1600.0 << true << true << 244.0;
        QTest::newRow("unfolded, no inbox") << 1600.0 << false << false << 253.0;
        // Seven columns at the minimum need 1540, more than the 1200 there are, so the minimum
        // wins over fitting the board into its width.
        QTest::newRow("narrow: at least 220") << 1200.0 << false << true << 220.0;
        // Taking off the same 126 as in the first row, five columns would get (3000 − 126) / 5 =
        // 574.8 each, and the maximum cuts that to 340.
        QTest::newRow("wide: at most 340") << 3000.0 << true << false << 340.0;
    }

    void columnsShareTheBoardWidth()
    {
        QFETCH(double, width);
        QFETCH(bool, folded);
        QFETCH(bool, inbox);
        QFETCH(double, column);
        // The widths come from a division, so they are compared with a relative tolerance and not
        // bit by bit.
        QVERIFY(qFuzzyCompare(PhaseBoard::columnWidth(width, folded, inbox), column));
    }

    // Read from the GitHub stand-in: the first pull request citing a code
    // wins, a branch cites too, and codes are compared as written.
    void openPullsCiteSpecsByCode()
    {
        // Number 12 cites S-3 only in its body and still beats 14, which has the code in its
        // title, because it comes first. Number 20 cites through its branch alone, and 40 gives
        // two codes at once. Lower-case codes such as "s-4" and "s-5" are entered in upper case.
        LinkedBoard board(QJsonArray{
            pull(12, u"Login con Apple"_s, u"feat/login"_s, u"Cierra S-3."_s),
            pull(14, u"S-3: retoques"_s, u"retoques"_s),
            pull(20, u"Pagos"_s, u"s-4-pagos"_s),
            pull(31, u"Arreglo de S-07"_s, u"fix"_s),
            pull(40, u"Dos a la vez: s-5 y D-2"_s, u"varios"_s),
        });
        QVERIFY(PhaseBoard::pullsByCode(board.x.f.state).isEmpty()); // no snapshot yet
        // pullsByCode() only looks at a snapshot that is already there and starts no load, so the
        // load has to finish before the next call.
        test::blockingWait(board.x.f.state.production().loadProduction(false));
        const QHash<QString, int> pulls = PhaseBoard::pullsByCode(board.x.f.state);
        QCOMPARE(
            pulls,
            (QHash<QString, int>{{u"S-3"_s, 12}, {u"S-4"_s, 20}, {u"S-07"_s, 31}, {u"S-5"_s, 40}, {u"D-2"_s, 40}}));
        // The leading zero is kept: "S-07" in a title does not cite the spec S-7.
        QVERIFY(!pulls.contains(u"S-7"_s));

        // Another product without a snapshot cites nothing.
        const Product other = test::StateFixture::makeProduct(u"Beta"_s);
        // The first product keeps its snapshot in the state while the selection moves to the
        // other. An empty result therefore shows that the pull requests are looked up for the
        // selected product.
        board.x.f.state.store()->setProducts(board.x.f.state.store()->products() + QList<Product>{other});
        board.x.f.state.setSelectedProductID(other.id);
        QVERIFY(PhaseBoard::pullsByCode(board.x.f.state).isEmpty());
    }

    // No product: six phases with the launched one folded, all empty, no
    // inbox; an insight brings the inbox, which takes a column's share.
    void anEmptyBoardAndItsInbox()
    {
        test::StateFixture f;
        f.openStore();
        BoardView screen(f.state);
        screen.resize(1600, 700);
        screen.show();
        // The cast gives null if the screen shows some other kind of board, so it is checked
        // before the pointer is used.
        auto *board = qobject_cast<PhaseBoardView *>(screen.board());
        QVERIFY(board);
        QCOMPARE(board->header()->count()->text(), u"0 specs"_s);
        QVERIFY(!board->inbox()->isVisible());
        QCOMPARE(board->column(PageStatus::launched)->width(), BoardView::collapsedWidth);
        // The computed width of 294.8 is cut to whole pixels, not rounded, which would give 295.
        QCOMPARE(board->columnWidth(), 294);

        PhaseBoardFixture x;
        BoardView withInbox(x.f.state);
        withInbox.resize(1600, 700);
        withInbox.show();
        auto *inboxBoard = qobject_cast<PhaseBoardView *>(withInbox.board());
        x.addInsight(u"Exportar a CSV"_s);
        // The insight arrives after the screen is shown, so the test lets the event loop run until
        // the board has caught up.
        QTRY_VERIFY(inboxBoard->inbox()->isVisible());
        QCOMPARE(inboxBoard->inbox()->count(), 1);
        QCOMPARE(inboxBoard->columnWidth(), 244);
        QCOMPARE(inboxBoard->inbox()->width(), 244);
    }

    // Clicking the folded strip unfolds the launched column at the common
    // width, the others narrowing; its fold button folds it again. Both
    // write the setting, and the count keeps the launched spec throughout.
    void theLaunchedColumnFoldsAndUnfolds()
    {
        PhaseBoardFixture x;
        x.add(u"Lanzada hace tiempo"_s, PageStatus::launched, 1);
        PhaseBoardView board(x.f.state);
        board.resize(1600, 700);
        board.show();
        // The key is absent, so the fold seen below comes from the default and not from a stored
        // value.
        QVERIFY(!x.f.defaults.contains(PhaseBoard::doneCollapsedKey));
        // The class of the widget tells the two states apart: a CollapsedColumn while folded, a
        // BoardColumn while open. The cast gives null for the other one.
        auto *folded = qobject_cast<CollapsedColumn *>(board.column(PageStatus::launched));
        QVERIFY(folded);
        QCOMPARE(folded->width(), BoardView::collapsedWidth);
        QCOMPARE(folded->count(), 1);
        QCOMPARE(board.header()->count()->text(), u"1 spec"_s);

        QTest::mouseClick(folded->strip(), Qt::LeftButton);
        // Unfolding puts a different widget in the column's place, so from here on the column is
        // asked for again and "folded" is not used any more.
        QTRY_VERIFY(qobject_cast<BoardColumn *>(board.column(PageStatus::launched)));
        QCOMPARE(x.f.defaults.boolean(PhaseBoard::doneCollapsedKey), false);
        auto *open = qobject_cast<BoardColumn *>(board.column(PageStatus::launched));
        // With the strip gone six columns share the 1600 pixels, so each falls from 294 to 253.
        QCOMPARE(board.columnWidth(), 253);
        QCOMPARE(open->width(), 253);
        QCOMPARE(board.column(PageStatus::research)->width(), 253);
        QCOMPARE(open->pages().size(), 1);
        // Of the open columns, the build column has no fold button, while the launched one does.
        QVERIFY(!qobject_cast<BoardColumn *>(board.column(PageStatus::build))->foldButton());
        QCOMPARE(board.header()->count()->text(), u"1 spec"_s);

        QTest::mouseClick(open->foldButton(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<CollapsedColumn *>(board.column(PageStatus::launched)));
        QCOMPARE(x.f.defaults.boolean(PhaseBoard::doneCollapsedKey), true);
        QCOMPARE(board.columnWidth(), 294);
    }

    // The research column's idea field takes the filtered area, none under
    // "Sin área", and stays open and in place while ideas are filed.
    void aQuickIdeaTakesTheFilteredArea_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<std::optional<QString>>("area");
        QTest::newRow("an area") << u"Pagos"_s << std::optional(u"Pagos"_s);
        QTest::newRow("Sin área") << u"Sin área"_s << std::optional<QString>();
        QTest::newRow("every area") << u"Todas las áreas"_s << std::optional<QString>();
    }

    void aQuickIdeaTakesTheFilteredArea()
    {
        QFETCH(QString, entry);
        QFETCH(std::optional<QString>, area);
        FilterBoard f;
        PhaseBoardView board(f.x.f.state);
        board.show();
        // The entries are triggered without opening the menu, which sets the filter just as a
        // choice by hand would. The menu is built after the specs were added, since its areas come
        // from them.
        for (QAction *action : board.header()->buildAreaMenu()->actions()) {
            if (action->text() == entry)
                action->trigger();
        }
        auto *research = qobject_cast<BoardColumn *>(board.column(PageStatus::research));
        research->setAdding(true);
        // Types 300 characters, 100 more than a title keeps.
        QTest::keyClicks(research->ideaField(), QString(300, u'x'));
        research->save();
        board.redrawNow();
        // The pointer was taken before the redraw. A redraw that made the column anew would give
        // another address here and would close the field while the user is still typing.
        QCOMPARE(board.column(PageStatus::research), research);
        QVERIFY(research->isAdding());
        std::optional<LocalPage> idea;
        for (const LocalPage &page : f.x.f.state.store()->pages()) {
            // No title in FilterBoard begins with "x", so this finds the new idea and nothing
            // else.
            if (page.title.startsWith(u'x'))
                idea = page;
        }
        QVERIFY(idea);
        QCOMPARE(idea->title.size(), 200);
        QCOMPARE(idea->area, area);
        QCOMPARE(idea->status, PageStatus::research);
    }

    // A card's byline follows the product manager's comments though the
    // page itself does not change.
    void aNewCommentReachesItsCard()
    {
        PhaseBoardFixture x;
        const LocalPage page = x.add(u"Login con Apple"_s, PageStatus::design, 7);
        PhaseBoardView board(x.f.state);
        board.show();
        auto *design = qobject_cast<BoardColumn *>(board.column(PageStatus::design));
        QVERIFY(design->card(page.id));
        QCOMPARE(design->card(page.id)->model().byline, std::nullopt);
        const PMComment comment{QUuid::createUuid(), page.id, u"Login"_s, u"¿Y sin conexión?"_s,
                                u"2026-03-01T09:00:00Z"_s};
        // The comments are stored by page id, apart from the page, so the page gives no sign of a
        // change. The same comment is listed twice and counts as two, since the byline goes by the
        // number of entries.
        x.f.state.pm().setPmComments({{page.id, {comment, comment}}});
        // The whole expression is evaluated again on each try, so the card is looked up anew even
        // if the column replaces it meanwhile.
        QTRY_COMPARE(design->card(page.id)->model().byline, std::optional(u"2 comentarios de Tavorn"_s));
    }

    void theHeaderAsksForAChangeAndSwitchesToChanges()
    {
        FilterBoard f;
        PhaseBoardView board(f.x.f.state);
        board.show();
        QTest::mouseClick(board.header()->requestChangeButton(), Qt::LeftButton);
        QVERIFY(f.x.f.state.sheets().showingRequestChange());
        // The count and the model are read right after the click, without waiting, so the switch
        // has to refilter the board before the click returns. The second click turns the filter
        // off and brings back all four specs.
        QTest::mouseClick(board.header()->changesSwitch(), Qt::LeftButton);
        QCOMPARE(board.header()->count()->text(), u"1 spec"_s);
        QCOMPARE(test::titles(board.model().phases[2]), QStringList{u"Color del botón"_s});
        QTest::mouseClick(board.header()->changesSwitch(), Qt::LeftButton);
        QCOMPARE(board.header()->count()->text(), u"4 specs"_s);
    }

    // An area menu built from the product's areas, whose names are shown
    // as written.
    void theAreaMenuListsTheProductsAreas()
    {
        PhaseBoardFixture x;
        x.add(u"Pago con tarjeta"_s, PageStatus::build, 12, u"Pagos"_s);
        x.add(u"Login con Apple"_s, PageStatus::design, 7, u"Cuenta"_s);
        x.add(u"I+D"_s, PageStatus::research, 9, u"I+D & <b>web</b>"_s);
        x.add(u"Sin área"_s, PageStatus::research, 10);
        PhaseBoardView board(x.f.state);
        QMenu *menu = board.header()->buildAreaMenu();
        QStringList entries;
        // Separators are written as a dash so that the comparison covers the grouping as well as
        // the names.
        for (QAction *action : menu->actions())
            entries.append(action->isSeparator() ? u"—"_s : action->text());
        // The areas are sorted, not listed in the order added. Qt menus take a single "&" as the
        // mark of a shortcut letter, so the entry doubles it to show one.
        QCOMPARE(entries,
                 (QStringList{u"Todas las áreas"_s, u"—"_s, u"Cuenta"_s, u"I+D && <b>web</b>"_s, u"Pagos"_s, u"—"_s,
                              u"Sin área"_s}));
        // Counting the separator, the entries are "Todas las áreas" at 0, the line at 1, "Cuenta"
        // at 2 and "I+D & <b>web</b>" at 3.
        menu->actions().at(3)->trigger();
        // The filter holds the area's own name, not the entry's text with its doubled "&", which
        // would match no spec.
        QCOMPARE(board.header()->filter().areaFilter, u"I+D & <b>web</b>"_s);
        auto *label = board.header()->findChild<QLabel *>(u"areaMenuLabel"_s);
        QCOMPARE(label->text(), u"I+D & <b>web</b>"_s);
        // With automatic format detection Qt could take the name for markup and show "web" in bold
        // without its tags.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(board.header()->count()->text(), u"1 spec"_s);

        // A long name is cut in the button, not in the filter.
        const QString longName = QString(120, u'm');
        x.add(u"Largo"_s, PageStatus::research, 11, longName);
        for (QAction *action : board.header()->buildAreaMenu()->actions()) {
            if (action->text() == longName)
                action->trigger();
        }
        QCOMPARE(board.header()->filter().areaFilter, longName);
        QVERIFY(label->text().endsWith(u'…'));
        QVERIFY(board.header()->areaButton()->sizeHint().width() < 260);
    }

    // Showing the board loads the production snapshot once; choosing
    // another product while it shows loads that product's.
    void theBoardLoadsProductionWhenShownAndOnAProductChange()
    {
        LinkedBoard linked(QJsonArray{pull(12, u"S-1 login"_s, u"feat/login"_s)});
        linked.x.add(u"Login"_s, PageStatus::build, 1);
        PhaseBoardView board(linked.x.f.state);
        // Building the view reads nothing; the load waits until the board is shown.
        QCOMPARE(linked.pullReads(), 0);
        board.show();
        QTRY_COMPARE(board.model().pulls.value(u"S-1"_s), 12);
        QCOMPARE(linked.pullReads(), 1);

        const Product other = test::StateFixture::makeProduct(u"Beta"_s);
        LocalStore &store = *linked.x.f.state.store();
        store.setProducts(store.products() + QList<Product>{other});
        // The link has to come after the product is in the store and before it is selected,
        // because the selection starts the load, which needs the repository.
        linked.link(other.id);
        // The filter stays as it is across the change.
        board.header()->searchField()->setText(u"login"_s);
        linked.x.f.state.setSelectedProductID(other.id);
        // Waits first for the snapshot and then for the end of the load, so the number of reads
        // below is final: one for each product.
        QTRY_VERIFY(linked.x.f.state.production().production().contains(other.id));
        QTRY_VERIFY(!linked.x.f.state.production().productionLoading());
        QCOMPARE(linked.pullReads(), 2);
        QTRY_COMPARE(board.model().pulls.value(u"S-1"_s), 12);
        // Beta has no specs. The first product's "Login" would match the query and count 1, so 0
        // shows that the board really moved to the new product, which the pull requests cannot
        // show because both share a repository.
        QCOMPARE(board.model().count, 0);
        QCOMPARE(board.header()->filter().query, u"login"_s);
        QCOMPARE(board.header()->searchField()->text(), u"login"_s);
    }

    void theBoardPictured_data() { test::appearanceRows(); }

    // A product with specs in most phases, two insights waiting and the
    // launched column folded.
    void theBoardPictured()
    {
        const test::PictureAppearance appearance;
        FilterBoard f;
        f.x.add(u"Notificaciones de envío"_s, PageStatus::discovery, 15, u"Envíos"_s);
        f.x.add(u"Modo sin conexión"_s, PageStatus::launched, 16);
        f.x.addInsight(u"Exportar a CSV"_s);
        f.x.addInsight(u"Seguridad: Claves en el repositorio"_s);
        GitHubPull open;
        open.number = 12;
        open.title = u"S-7: login con Apple"_s;
        open.headRef = u"s-7-login"_s;
        ProductionSnapshot snapshot;
        snapshot.fetchedAt = f.x.f.clock.now();
        snapshot.gitHub = GitHubState{u"octo/app"_s, {}, {open}, std::nullopt, {}};
        f.x.f.state.production().setProduction({{f.x.product.id, snapshot}});
        BoardView screen(f.x.f.state);
        screen.resize(1500, 640);
        screen.show();
        QVERIFY(appearance.save(screen, u"phaseboard"_s));
    }
};

} // namespace tavorn

// The test class is declared in a source file, so the generated moc file has to be included after
// it; Qt Test finds the slots through the meta-object defined there.
TAVORN_TEST_MAIN(tavorn::PhaseBoardTest)

#include "tst_phaseboard.moc"
