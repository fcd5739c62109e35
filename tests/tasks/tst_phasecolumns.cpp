// The columns of the board of phases: what a drop of board strings does on
// an open or folded column, the fold and unfold actions, and the quick idea
// of the research column.
#include "StateFixture.h"
#include "TavornTest.h"
#include "pages/ListText.h"
#include "platform/Uuid.h"
#include "pm/PMState.h"
#include "tasks/BoardCard.h"
#include "tasks/BoardColumn.h"
#include "tasks/BoardPayload.h"
#include "tasks/CollapsedColumn.h"
#include "tasks/PhaseDrop.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/StyledButton.h"

#include "tasks/TasksState.h"

#include <QMimeData>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

// Test data travels in QVariant, which needs the type to be known to Qt's meta-type system;
// quickIdeas_data() has a column of it. The macro must stand at global scope, outside the
// namespaces below.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace tavorn {

namespace {

const QUuid specA = QUuid(u"0d9a7a3e-2b4f-4f6e-8a10-3c5e7b9d1f21"_s);
const QUuid specB = QUuid(u"7b1e2c3d-4f5a-4b6c-9d7e-8f9a0b1c2d32"_s);
const QUuid decision = QUuid(u"5f0c4e1a-8d1b-4c63-9a52-6a4ad2f3b101"_s);
// Well formed but never added to a store, for the drop of a page that does not exist.
const QUuid unknown = QUuid(u"9e8d7c6b-5a49-4382-9170-6f5e4d3c2b1a"_s);
const QUuid insightID = QUuid(u"3c2b1a09-8f7e-4d6c-9b5a-493827160f5e"_s);

// A product with the specs A (design) and B (discovery) and a decision.
struct PhaseState
{
    test::StateFixture f;
    // Members are initialised in the order they are declared, so this one must stay below the
    // fixture it calls.
    Product product = f.openWithProduct();

    PhaseState()
    {
        add(specA, PageKind::spec, u"A"_s, PageStatus::design);
        add(specB, PageKind::spec, u"B"_s, PageStatus::discovery);
        add(decision, PageKind::decision, u"Usar Postgres"_s, PageStatus::proposed);
    }

    // Writes a page straight into the store. Using an id that is already there replaces that page,
    // which is how tests give A a number or move it to another phase before they start.
    LocalPage add(const QUuid &id, PageKind kind, const QString &title, PageStatus status,
                  std::optional<int> number = std::nullopt)
    {
        // Dated ten minutes before the fixture's present, so an edit made during a test would
        // carry a different time.
        LocalPage page = LocalPage::newIn(product.id, std::nullopt, kind, 1, status, id, f.clock.now().addSecs(-600));
        page.title = title;
        page.number = number;
        // The page starts as unchanged, so a test can tell from the flag whether a drop has
        // touched it.
        page.dirty = false;
        f.state.store()->put(page);
        return page;
    }

    // An insight sent to the board.
    PMInsight addInsight(const QString &title, const QString &reason, std::optional<QUuid> pageID = std::nullopt)
    {
        // Every insight made here has the same id, and the call below replaces the whole list, so
        // a state holds one at a time. With a pageID the insight is about an existing spec and a
        // drop moves that spec; without one the drop creates a new spec.
        PMInsight insight;
        insight.id = insightID;
        insight.productID = product.id;
        insight.kind = u"idea"_s;
        insight.title = title;
        insight.reason = reason;
        insight.pageID = pageID;
        f.state.pm().setPmInsights({insight});
        // The state keeps the ids sent to the board apart from the insights themselves, so both
        // have to be set.
        f.state.pm().setBoardInsightIDs({insight.id});
        return insight;
    }

    PageStatus status(const QUuid &id) const { return f.page(id).status; }
    // Reads the state anew on each call and leaves out decisions. The list is a snapshot: a column
    // built from it has to be given a new one after a drop.
    QList<PageSummary> specs(PageStatus status) const
    {
        QList<PageSummary> result;
        for (const PageSummary &page : f.state.pages()) {
            if (page.kind == PageKind::spec && page.status == status)
                result.append(page);
        }
        return result;
    }
};

// A plain-text drop on a target, as the desktop delivers it.
bool dropText(QWidget *target, const QString &text, QPointF at = {})
{
    // The events only hold a pointer to this data, so it has to outlive both of them. They are
    // sent synchronously, which makes a local variable enough.
    QMimeData data;
    data.setText(text);
    // A point left out means the middle of the target. QPointF(0, 0) counts as null too, so the
    // very corner cannot be asked for.
    if (at.isNull())
        at = QPointF(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A target that refuses the drag on entry gets no drop, and the caller sees the same false as
    // for a refused drop.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace

// The tests call the drop functions and build the columns directly, without a board around them.
// Nothing refreshes a column after the store changes, so the tests hand it the new pages
// themselves.
class PhaseColumnsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // "accepted" tells whether the drop was recognised, not whether a page moved. The two statuses
    // are those after a drop on the build column; A starts in design and B in discovery.
    void dropsOfPageIDs_data()
    {
        QTest::addColumn<QStringList>("strings");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<PageStatus>("statusOfA");
        QTest::addColumn<PageStatus>("statusOfB");

        const QString a = BoardPayload::page(specA);
        const QString b = BoardPayload::page(specB);
        QTest::newRow("a spec from Diseño")
            << QStringList{a} << true << PageStatus(PageStatus::build) << PageStatus(PageStatus::discovery);
        QTest::newRow("an id in lower case") << QStringList{Uuid::lower(specA)} << true << PageStatus(PageStatus::build)
                                             << PageStatus(PageStatus::discovery);
        QTest::newRow("two specs") << QStringList{b, a} << true << PageStatus(PageStatus::build)
                                   << PageStatus(PageStatus::build);
        // Bad strings are skipped and do not spoil the whole drop. The id followed by a space is
        // one of them, as the text is not trimmed.
        QTest::newRow("one good among bad ones") << QStringList{u"hola"_s, a + u" "_s, a} << true
                                                 << PageStatus(PageStatus::build) << PageStatus(PageStatus::discovery);
        // The same id as A's, but marked as a task, so it is refused although a page with that id
        // exists.
        QTest::newRow("a task from the sprint board")
            << QStringList{BoardPayload::task(specA)} << false << PageStatus(PageStatus::design)
            << PageStatus(PageStatus::discovery);
        // QUuid::toString() puts braces around the id, and that form is not taken for a page.
        QTest::newRow("an id in braces") << QStringList{specA.toString()} << false << PageStatus(PageStatus::design)
                                         << PageStatus(PageStatus::discovery);
        QTest::newRow("nothing") << QStringList{} << false << PageStatus(PageStatus::design)
                                 << PageStatus(PageStatus::discovery);
        // The string is a valid page id, so the drop is accepted even though there is nothing to
        // move.
        QTest::newRow("an unknown page") << QStringList{BoardPayload::page(unknown)} << true
                                         << PageStatus(PageStatus::design) << PageStatus(PageStatus::discovery);
        QTest::newRow("a decision") << QStringList{BoardPayload::page(decision)} << true
                                    << PageStatus(PageStatus::design) << PageStatus(PageStatus::discovery);
    }

    void dropsOfPageIDs()
    {
        QFETCH(QStringList, strings);
        PhaseState s;
        QFETCH(bool, accepted);
        QFETCH(PageStatus, statusOfA);
        QFETCH(PageStatus, statusOfB);
        QCOMPARE(dropOnPhase(s.f.state, PageStatus::build, strings), accepted);
        QCOMPARE(s.status(specA), statusOfA);
        QCOMPARE(s.status(specB), statusOfB);
        // Checked for each row: a drop on a phase must not give a decision a spec's status, even
        // in the row where the decision itself is dropped.
        QCOMPARE(s.status(decision), PageStatus(PageStatus::proposed));
    }

    void severalSpecsMoveInTheOrderDropped()
    {
        PhaseState s;
        // Notes each spec the first time it is seen in the concept phase. The loop looks at A
        // before B, so if both moved within one change the list would read A, B. The expected B, A
        // can only come about if the specs move one after the other, with a signal in between.
        QList<QUuid> moved;
        QObject::connect(&s.f.state, &AppState::storePagesChanged, &s.f.state, [&] {
            for (const QUuid &id : {specA, specB}) {
                if (s.status(id) == PageStatus::concept_ && !moved.contains(id))
                    moved.append(id);
            }
        });
        QVERIFY(dropOnPhase(s.f.state, PageStatus::concept_, {BoardPayload::page(specB), BoardPayload::page(specA)}));
        QCOMPARE(moved, (QList<QUuid>{specB, specA}));
    }

    void aSpecDroppedOnItsOwnColumnIsLeftAlone()
    {
        PhaseState s;
        const LocalPage before = s.f.page(specA);
        // The drop is accepted although the spec is already in design. The comparison below covers
        // the page as a whole, so not even its edit time or its changed flag may differ.
        QVERIFY(dropOnPhase(s.f.state, PageStatus::design, {BoardPayload::page(specA)}));
        QCOMPARE(s.f.page(specA), before);
        QVERIFY(!s.f.page(specA).dirty);
    }

    void anInsightBecomesASpecInThePhase()
    {
        PhaseState s;
        s.addInsight(u"Exportar a CSV"_s, u"Tres clientes lo han pedido."_s);
        // Taken after the insight is added, so the one page more found below can only come from
        // the drop.
        const qsizetype pages = s.f.state.pages().size();
        // The page id dropped with it is ignored.
        QVERIFY(dropOnPhase(s.f.state, PageStatus::concept_,
                            {BoardPayload::page(specA), BoardPayload::insight(insightID)}));
        // The insight wins although the page id stands before it in the list: one spec is created
        // and A stays in design.
        QCOMPARE(s.f.state.pages().size(), pages + 1);
        const QList<PageSummary> inConcept = s.specs(PageStatus::concept_);
        QCOMPARE(inConcept.size(), 1);
        QCOMPARE(inConcept[0].title, u"Exportar a CSV"_s);
        // The reason becomes the body of the new spec under a fixed heading, with a line break at
        // the end.
        QCOMPARE(s.f.page(inConcept[0].id).content, u"## Por qué\n\nTres clientes lo han pedido.\n"_s);
        QCOMPARE(s.status(specA), PageStatus(PageStatus::design));
        // Once it has been turned into a spec, the insight leaves the inbox and cannot be dropped
        // a second time.
        QVERIFY(s.f.state.pm().inboxInsights().isEmpty());
    }

    void anInsightAboutASpecMovesIt()
    {
        PhaseState s;
        // This insight is about B, so the drop below moves B to build and creates nothing.
        s.addInsight(u"Revisar B"_s, u"Está a medias."_s, specB);
        QVERIFY(s.f.state.tasks().dropInsights({BoardPayload::insight(insightID)}, PageStatus::build));
        QCOMPARE(s.status(specB), PageStatus(PageStatus::build));
        QVERIFY(s.f.state.pm().inboxInsights().isEmpty());
        // Not an insight: nothing found, nothing done.
        QVERIFY(!s.f.state.tasks().dropInsights({u"Aviso:"_s + Uuid::upper(insightID), BoardPayload::page(specA)},
                                                PageStatus::build));
        // dropInsights() leaves page ids alone and returns false when it finds no insight, so A
        // does not move here although its id was among the strings.
        QCOMPARE(s.status(specA), PageStatus(PageStatus::design));
    }

    void anOpenColumnTakesDropsAndShowsItsCards()
    {
        PhaseState s;
        // Stores A again, now with the number 3, so that its code S-3 matches the key in the map
        // of pull requests.
        s.add(specA, PageKind::spec, u"A"_s, PageStatus::design, 3);
        BoardColumn column(s.f.state, PageStatus::build, s.specs(PageStatus::build), {{u"S-3"_s, 12}}, 260,
                           std::nullopt, {});
        column.resize(260, 600);
        QCOMPARE(column.width(), 260);
        QVERIFY(!column.foldButton());
        QVERIFY(!column.hasIdeaField());
        // A task card from the sprint board carries the same id but must be turned away before
        // anything moves.
        QVERIFY(!dropText(&column, BoardPayload::task(specA)));
        QVERIFY(dropText(&column, BoardPayload::page(specA)));
        QCOMPARE(s.status(specA), PageStatus(PageStatus::build));
        // The highlight for a card held over the column has to be cleared by the drop, since no
        // leave event follows it here.
        QVERIFY(!column.isTargeted());

        // The drop changed the store, not the column's list, so the new pages are passed in by
        // hand, as a board does when it redraws.
        column.setPages(s.specs(PageStatus::build), {{u"S-3"_s, 12}});
        QCOMPARE(column.cards().size(), 1);
        QCOMPARE(column.cards()[0]->model().pull, std::optional<int>(12));
        QCOMPARE(column.findChild<ListText *>(u"columnCount"_s)->text(), u"1"_s);
    }

    void aNarrowedAndWidenedColumnShowsItsCardsAgain()
    {
        // The cards of specs a search hid come back in order, and one whose
        // text changed meanwhile (at the same edit time) counts its boxes anew.
        PhaseState s;
        const QUuid specC = QUuid(u"1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d"_s);
        // The copy is kept so that its text can be changed and stored again later with the same
        // edit time.
        LocalPage a = s.add(specA, PageKind::spec, u"A"_s, PageStatus::build, 1);
        s.add(specB, PageKind::spec, u"B"_s, PageStatus::build, 2);
        s.add(specC, PageKind::spec, u"C"_s, PageStatus::build, 3);
        a.content = u"- [ ] uno\n- [ ] dos\n"_s;
        s.f.state.store()->put(a);
        // Gives the summaries in the order of the ids passed, so each call decides both which
        // cards are shown and in what order.
        const auto pages = [&s](const QList<QUuid> &ids) {
            QList<PageSummary> result;
            for (const QUuid &id : ids)
                result.append(s.f.page(id).summary());
            return result;
        };
        BoardColumn column(s.f.state, PageStatus::build, pages({specA, specB, specC}), {}, 260, std::nullopt, {});
        column.resize(260, 600);
        column.show();
        // The addresses are kept to show later that the very same cards come back, not new ones
        // that look alike.
        BoardCard *cardA = column.card(specA);
        BoardCard *cardB = column.card(specB);
        BoardCard *cardC = column.card(specC);
        QCOMPARE(cardA->model().badgeRow.value(0).text, u"0/2"_s);

        column.setPages(pages({specB}), {});
        QCOMPARE(column.cards(), QList<BoardCard *>{cardB});
        // A hidden card can no longer be found by its id, but the column keeps the object, which
        // is why cardA may still be used below.
        QVERIFY(!column.card(specA));
        QVERIFY(!cardA->isVisible());
        // One box is ticked and the edit time stays as it was. A card that compared only the times
        // would go on showing 0/2 instead of 1/2.
        a.content = u"- [x] uno\n- [ ] dos\n"_s;
        s.f.state.store()->put(a);

        column.setPages(pages({specA, specB, specC}), {});
        QCOMPARE(column.cards(), (QList<BoardCard *>{cardA, cardB, cardC}));
        QCOMPARE(cardA->model().badgeRow.value(0).text, u"1/2"_s);
        QTRY_VERIFY(cardA->isVisible() && cardA->y() < cardB->y() && cardB->y() < cardC->y());
        QCOMPARE(column.findChild<ListText *>(u"columnCount"_s)->text(), u"3"_s);
    }

    void cardsASearchBringsBackAreLaidOutAtOnce()
    {
        // A double click right after the search must hit the card drawn
        // there: the cards that come back, and one made anew, sit in their
        // places before the event loop turns again.
        PhaseState s;
        const QUuid specC = QUuid(u"1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d"_s);
        const QUuid specD = QUuid(u"2b3c4d5e-6f7a-4b8c-9d0e-1f2a3b4c5d6e"_s);
        s.add(specA, PageKind::spec, u"A"_s, PageStatus::build, 1);
        s.add(specB, PageKind::spec, u"B"_s, PageStatus::build, 2);
        s.add(specC, PageKind::spec, u"C"_s, PageStatus::build, 3);
        // The title is too long for one line at this width, so its card is taller than the others.
        // A layout that assumed equal heights would put the card after it in the wrong place.
        s.add(specD, PageKind::spec, u"Una spec con un título largo que ocupa dos líneas o más"_s, PageStatus::build,
              4);
        const auto pages = [&s](const QList<QUuid> &ids) {
            QList<PageSummary> result;
            for (const QUuid &id : ids)
                result.append(s.f.page(id).summary());
            return result;
        };
        BoardColumn column(s.f.state, PageStatus::build, pages({specB}), {}, 260, std::nullopt, {});
        column.resize(260, 700);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        // Gives A and C cards and places, and the next call hides them again. D gets no card
        // before the call under test, so that call meets both kinds: cards coming back and one
        // made anew.
        column.setPages(pages({specA, specB, specC}), {});
        QTRY_VERIFY(column.card(specA)->y() < column.card(specB)->y()
                    && column.card(specB)->y() < column.card(specC)->y());
        column.setPages(pages({specB}), {});

        // From here to the end nothing lets the event loop run, so a layout put off until later
        // would fail the checks.
        column.setPages(pages({specA, specC, specD, specB}), {});
        const QList<BoardCard *> cards = column.cards();
        QCOMPARE(cards.size(), 4);
        int top = cards[0]->y();
        for (BoardCard *card : cards) {
            QVERIFY(card->isVisible());
            QCOMPARE(card->y(), top);
            QCOMPARE(card->width(), cards[0]->width());
            QCOMPARE(card->height(), card->heightForWidth(card->width()));
            // QRect::bottom() is the last row inside the card, hence the + 1, and 8 is the gap
            // between cards. A card at 0 that is 50 high has its bottom at 49, so the next one
            // must start at 58.
            top = card->geometry().bottom() + 1 + 8;
        }
        QVERIFY(cards[2]->height() > cards[0]->height());
    }

    void theLaunchedColumnFoldsAndUnfolds()
    {
        PhaseState s;
        int folded = 0;
        // The callback passed last is what gives a column its fold button; the columns built with
        // {} in its place have none.
        BoardColumn column(s.f.state, PageStatus::launched, {}, {}, 260, std::nullopt, [&folded] { ++folded; });
        QVERIFY(column.foldButton());
        QCOMPARE(column.foldButton()->toolTip(), u"Plegar la columna"_s);
        column.foldButton()->click();
        // The callback may run only after the click has returned, so the test waits for it.
        QTRY_COMPARE(folded, 1);

        int unfolded = 0;
        CollapsedColumn strip(s.f.state, PageStatus::launched, 1, [&unfolded] { ++unfolded; });
        strip.resize(44, 700);
        QCOMPARE(strip.toolTip(), u"Lanzada: 1 spec. Clic para desplegar; también puedes soltar aquí una tarjeta."_s);
        // A card dropped below the strip, on the empty part of the frame.
        QVERIFY(dropText(&strip, BoardPayload::page(specA), QPointF(22, 650)));
        QCOMPARE(s.status(specA), PageStatus(PageStatus::launched));
        // A drop moves the spec and leaves the column folded; only a click unfolds it.
        QCOMPARE(unfolded, 0);
        strip.setCount(2);
        QCOMPARE(strip.toolTip(), CollapsedColumn::help(PageStatus::launched, 2));

        // Sent to the strip inside the frame, unlike the drop above, which went to the frame
        // itself.
        QTest::mouseClick(strip.strip(), Qt::LeftButton, {}, QPoint(22, 20));
        QTRY_COMPARE(unfolded, 1);
    }

    // Only 1 takes the singular; 0 is a plural like 7.
    void theFoldedColumnsHelp_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("help");
        QTest::newRow("none") << 0
                              << u"Lanzada: 0 specs. Clic para desplegar; también puedes soltar aquí una tarjeta."_s;
        QTest::newRow("one") << 1 << u"Lanzada: 1 spec. Clic para desplegar; también puedes soltar aquí una tarjeta."_s;
        QTest::newRow("many") << 7
                              << u"Lanzada: 7 specs. Clic para desplegar; también puedes soltar aquí una tarjeta."_s;
    }

    void theFoldedColumnsHelp()
    {
        QFETCH(int, count);
        QFETCH(QString, help);
        QCOMPARE(CollapsedColumn::help(PageStatus::launched, count), help);
    }

    void quickIdeas_data()
    {
        QTest::addColumn<std::optional<QString>>("area");
        QTest::newRow("filtered on an area") << std::optional<QString>(u"Pagos"_s);
        // Both cases reach the column as an empty optional, and the idea is then filed without an
        // area.
        QTest::newRow("no area filter, or Sin área") << std::optional<QString>();
    }

    void quickIdeas()
    {
        QFETCH(std::optional<QString>, area);
        PhaseState s;
        BoardColumn research(s.f.state, PageStatus::research, {}, {}, 260, area, {});
        QVERIFY(research.hasIdeaField());
        QVERIFY(!research.isAdding());
        research.ideaButton()->click();
        QVERIFY(research.isAdding());
        QVERIFY(!research.saveButton()->isEnabled());

        research.ideaField()->setPlainText(u"  \n "_s);
        QVERIFY(!research.saveButton()->isEnabled());
        // Called directly, past the disabled button, so save() itself has to refuse a text of
        // nothing but blanks. It files no page and leaves the field open.
        research.save();
        QVERIFY(s.specs(PageStatus::research).isEmpty());
        QVERIFY(research.isAdding());

        const QString long300 = QString(u'x').repeated(300);
        research.ideaField()->setPlainText(long300);
        QVERIFY(research.saveButton()->isEnabled());
        research.saveButton()->click();
        const QList<PageSummary> ideas = s.specs(PageStatus::research);
        QCOMPARE(ideas.size(), 1);
        // The title is cut to 200 characters and the idea is still filed.
        QCOMPARE(ideas[0].title, QString(u'x').repeated(200));
        QCOMPARE(ideas[0].area, area);
        // The field stays open and is emptied, so that the next idea can be typed at once.
        QVERIFY(research.isAdding());
        QVERIFY(research.ideaField()->text().isEmpty());

        research.setAdding(false);
        QVERIFY(!research.isAdding());
        // The column was never shown, so isVisible() would be false whatever its state.
        // isVisibleTo() asks whether the button would show if the column did.
        QVERIFY(research.ideaButton()->isVisibleTo(&research));
    }

    void onlyTheResearchColumnJotsIdeas()
    {
        PhaseState s;
        // Goes through the phases themselves, so a phase added later is covered without a change
        // here.
        for (const PageStatus status : PageStatus::phases()) {
            BoardColumn column(s.f.state, status, {}, {}, 260, std::nullopt, {});
            QCOMPARE(column.hasIdeaField(), status == PageStatus::research);
        }
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::PhaseColumnsTest)
#include "tst_phasecolumns.moc"
