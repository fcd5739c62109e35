// The product home's card of the AI product manager: what it shows for the
// insights, the job and Claude Code, how the carousel moves, which insights
// count as seen, and the reports with their actions.
#include "TavornTest.h"

#include "AppearancePictures.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "ai/PMJobRow.h"
#include "app/SheetRequests.h"
#include "platform/Dates.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "pm/InsightCard.h"
#include "pm/InsightCarousel.h"
#include "pm/PMInsightsCard.h"
#include "pm/PMInsightsCardModel.h"
#include "pm/PMState.h"
#include "ui/style/Popover.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeApplier.h"
#include "ui/style/WrappedText.h"
#include "workshop/BuildBriefs.h"

#include <QLabel>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

namespace {

// Checks the insights card at two levels: the model computed from the state and the defaults, and
// the widget built on the same state. The helpers make insights, statuses and jobs with fixed
// texts, and CardFixture puts three insights into a ready state, so a test changes an input and
// reads the result. Model values can be compared at once, but widgets that the card rebuilds
// appear later, which is why many widget checks use the QTRY macros. Seen insights pass from one
// card to the next through the defaults.
PMInsight insight(const QString &kind, const QString &title, std::optional<QUuid> pageID = std::nullopt)
{
    PMInsight made;
    made.id = QUuid::createUuid();
    made.kind = kind;
    made.title = title;
    made.reason = u"Tres personas lo han pedido esta semana."_s;
    made.actionLabel = u"Hazlo"_s;
    made.actionPrompt = u"Haz esto"_s;
    made.pageID = pageID;
    made.createdAt = u"2026-12-20T10:00:00+00:00"_s;
    return made;
}

// Without found the path stays unset, which the card's model reports as Claude Code missing,
// whatever signedIn says. The path given otherwise is a program that only exits with a failure.
ClaudeCode::Status claude(bool found, bool signedIn)
{
    ClaudeCode::Status status;
    if (found)
        status.path = u"/bin/false"_s;
    status.loggedIn = signedIn;
    return status;
}

// The outcome is carried by error alone: a job that is not running has ended well without one and
// failed with one, though its step reads "Hecho." in both cases.
PMJob job(const QString &title, bool running, std::optional<QString> error = std::nullopt)
{
    PMJob made;
    made.title = title;
    made.step = running ? u"Leyendo el código…"_s : u"Hecho."_s;
    made.running = running;
    made.error = error;
    return made;
}

// A state with one product selected, one numbered spec and three insights.
struct CardFixture : StateFixture
{
    // Members are initialised in the order they are declared, and each of these three needs the
    // one before: the spec belongs to the product, and the first insight cites the spec's id.
    // Reordering them would read a member before it is initialised.
    Product product = openWithProduct(u"Alfa"_s);
    LocalPage spec = numbered(addPage(product.id, PageKind::spec, u"Exportar"_s), 3);
    QList<PMInsight> insights{
        insight(u"urgent"_s, u"Seguridad: la clave de Stripe está en el repositorio"_s, spec.id),
        insight(u"review"_s, u"La guía de pagos no dice qué pasa si falla el cobro"_s),
        insight(u"idea"_s, u"Exportar a CSV desde la lista de clientes"_s),
    };

    CardFixture() { state.pm().setPmInsights(insights); }

    // Works on a copy, so the put is what makes the number known to the state; without it only the
    // returned page would carry it and the model would find no code for the spec.
    LocalPage numbered(LocalPage page, int number)
    {
        page.number = number;
        state.store()->put(page);
        return page;
    }

    // Computed anew on each call from the live state and the stored seen set, so a test can change
    // either and ask again. current is the insight the carousel is on, or nothing before any
    // scrolling.
    PMInsightsCardModel model(const std::optional<QUuid> &current = std::nullopt) const
    {
        return PMInsightsCardModel::of(state, PMInsightsCardModel::seen(defaults), current);
    }
};

QList<bool> newMarks(const PMInsightsCardModel &model)
{
    QList<bool> marks;
    for (const PMInsightsCardModel::Insight &each : model.carousel)
        marks.append(each.isNew);
    return marks;
}

// isVisibleTo asks whether the child would show if root did, so the answer does not depend on root
// itself being on screen. Hidden children with the same name are passed over, and the result is
// null when none is left, so callers either check it or wait for it first.
template <typename T> T *named(const QWidget &root, const QString &name)
{
    for (T *child : root.findChildren<T *>(name)) {
        if (child->isVisibleTo(&root))
            return child;
    }
    return nullptr;
}

// Uses the same visibility test as named, because findChildren also returns children that are
// hidden and these must not add to the count.
template <typename T> qsizetype shownCount(const QWidget &root, const QString &name)
{
    qsizetype count = 0;
    for (T *child : root.findChildren<T *>(name))
        count += child->isVisibleTo(&root) ? 1 : 0;
    return count;
}

// The text of a shown label, or "" while there is none: a part rebuilt by the
// card shows on the next turn of the event loop.
QString labelText(const QWidget &root, const QString &name)
{
    const QLabel *label = named<QLabel>(root, name);
    return label ? label->text() : QString();
}

} // namespace

// Tests that build a card declare the fixture first. Locals are destroyed in reverse order, so the
// card goes while the state it refers to is still alive; swapping the two would leave the card
// with a dangling reference.
class InsightsCardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void labelsAndColours_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::addColumn<ColorPair>("colour");
        const ColorPair blue{0x7AA7FF, 0x3D6FD9};
        // The title's "Seguridad:" prefix wins over the kind, so an idea turns red here. The match
        // is case-sensitive: the last row has the prefix in lower case and stays a plain proposal.
        // A kind the card does not know takes the label and colour of a review.
        QTest::newRow("security idea") << u"idea"_s << u"Seguridad: tabla sin RLS"_s << u"Seguridad"_s << Theme::red;
        QTest::newRow("urgent") << u"urgent"_s << u"Se cae el cobro"_s << u"Urgente"_s << Theme::red;
        QTest::newRow("idea") << u"idea"_s << u"Modo oscuro"_s << u"Propuesta"_s << blue;
        QTest::newRow("review") << u"review"_s << u"Mejorar la ayuda"_s << u"Revisión"_s << Theme::accent;
        QTest::newRow("unknown kind") << u"novedad"_s << u"Algo"_s << u"Revisión"_s << Theme::accent;
        QTest::newRow("prefix in lower case") << u"idea"_s << u"seguridad: tabla sin RLS"_s << u"Propuesta"_s << blue;
    }
    void labelsAndColours()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        const PMInsight shown = insight(kind, title);
        QTEST(PMInsightsCard::label(shown), "label");
        QTEST(PMInsightsCard::color(shown), "colour");
    }

    // The seen set is read from "pm.seenInsights" as written, stray commas
    // and ids of insights long gone included.
    void badgeCountsTheInsightsNotSeen_data()
    {
        // seen holds positions in the fixture's insights, which the test turns into ids; extra is
        // raw text put in front of them.
        QTest::addColumn<QList<int>>("seen");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QList<bool>>("marks");
        QTest::newRow("nothing seen") << QList<int>{} << QString() << u"3 nuevos"_s << QList<bool>{true, true, true};
        QTest::newRow("one unseen") << QList<int>{0, 2} << QString() << u"1 nuevo"_s << QList<bool>{false, true, false};
        // The stored value becomes two commas, the gone id, three commas and the id of insight 1.
        // Empty pieces and the unknown id must match nothing, so 2 of the 3 insights remain new.
        QTest::newRow("stray commas and gone ids") << QList<int>{1} << u",,%1,,"_s.arg(Uuid::upper(QUuid::createUuid()))
                                                   << u"2 nuevos"_s << QList<bool>{true, false, true};
        // With nothing new the badge has no text at all, rather than a zero.
        QTest::newRow("all seen") << QList<int>{0, 1, 2} << QString() << QString() << QList<bool>{false, false, false};
    }
    void badgeCountsTheInsightsNotSeen()
    {
        QFETCH(QList<int>, seen);
        QFETCH(QString, extra);
        CardFixture f;
        // extra is a list element even when it is empty, so "one unseen" stores a value that
        // starts with a comma and also exercises the tolerant reading.
        QStringList ids{extra};
        for (int index : seen)
            ids.append(Uuid::upper(f.insights.at(index).id));
        f.defaults.setValue(PMInsightsCardModel::seenKey, ids.join(u","_s));
        const PMInsightsCardModel model = f.model();
        // The count is the total and ignores the seen set; only the badge and the marks depend on
        // it.
        QCOMPARE(model.count, 3);
        QFETCH(QString, badge);
        QCOMPARE(model.badge.value_or(QString()), badge);
        QTEST(newMarks(model), "marks");
    }

    // The badge and the "Nuevo" marks stay while the card is on screen,
    // also for an insight that arrives meanwhile; once the card leaves (the
    // home is hidden or deleted) everything it had counts as seen.
    void insightsCountAsSeenOnlyAfterLeaving_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("home hidden") << false;
        QTest::newRow("home deleted") << true;
    }
    void insightsCountAsSeenOnlyAfterLeaving()
    {
        QFETCH(bool, deleted);
        CardFixture f;
        // Created on the heap because one row deletes the card halfway through the test, while the
        // other hides it and keeps it alive until the end.
        auto *card = new PMInsightsCard(f.state);
        card->resize(1000, 600);
        card->show();
        QCOMPARE(labelText(*card, u"insightBadge"_s), u"3 nuevos"_s);
        QList<PMInsight> more = f.insights;
        more.append(insight(u"review"_s, u"La versión 1.2 no tiene notas"_s));
        f.state.pm().setPmInsights(more);
        QTRY_COMPARE(labelText(*card, u"insightBadge"_s), u"4 nuevos"_s);
        QTRY_COMPARE(shownCount<QLabel>(*card, u"insightNew"_s), 4);
        // Nothing may be stored while the card is up: an early write would make the next rebuild
        // drop the badge and the marks the maker is still looking at.
        QVERIFY(!f.defaults.contains(PMInsightsCardModel::seenKey));

        if (deleted)
            delete card;
        else
            card->hide();
        // Read straight after the hide or the delete, with no turn of the event loop between, so
        // the card has to store the set synchronously. The 4 ids are the fixture's three and the
        // one that arrived while the card was up.
        QCOMPARE(PMInsightsCardModel::seen(f.defaults).size(), 4);
        QVERIFY(!f.model().badge);

        // A new card on the same state starts from the stored set: the plain count of 4 remains,
        // without badge or marks.
        PMInsightsCard again(f.state);
        again.resize(1000, 600);
        again.show();
        QVERIFY(!named<QLabel>(again, u"insightBadge"_s));
        QVERIFY(again.findChildren<QLabel *>(u"insightNew"_s).isEmpty());
        QCOMPARE(labelText(again, u"insightCount"_s), u"4"_s);
        // In the other row the card is already gone, and deleting it twice would be undefined
        // behaviour.
        if (!deleted)
            delete card;
    }

    void positionAndArrows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current"); // -1: none yet, 9: an insight no longer there
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        // Positions are counted from 1, so current 1 of 3 reads "2 de 3". The arrows stop at the
        // ends instead of wrapping, which leaves both disabled for a single insight. An id that is
        // no longer in the list counts as the first position.
        QTest::newRow("one insight") << 1 << -1 << u"1 de 1"_s << false << false;
        QTest::newRow("before any scrolling") << 3 << -1 << u"1 de 3"_s << false << true;
        QTest::newRow("in the middle") << 3 << 1 << u"2 de 3"_s << true << true;
        QTest::newRow("at the last") << 3 << 2 << u"3 de 3"_s << true << false;
        QTest::newRow("current gone") << 3 << 9 << u"1 de 3"_s << false << true;
    }
    void positionAndArrows()
    {
        QFETCH(int, count);
        QFETCH(int, current);
        CardFixture f;
        // Keeps the first count insights of the fixture, so a current taken from f.insights by
        // index still names one that is in the state.
        f.state.pm().setPmInsights(f.insights.mid(0, count));
        std::optional<QUuid> at;
        if (current == 9)
            at = QUuid::createUuid();
        else if (current >= 0)
            at = f.insights.at(current).id;
        const PMInsightsCardModel model = f.model(at);
        QTEST(model.position, "position");
        QTEST(model.previousEnabled, "previous");
        QTEST(model.nextEnabled, "next");
    }

    // The arrows move through every insight; sending the one shown to the
    // board takes it out of the carousel and back to the first.
    void arrowsMoveAndTheBoardButtonTakesTheInsightAway()
    {
        CardFixture f;
        PMInsightsCard card(f.state);
        card.resize(1000, 600);
        card.show();
        // Both pointers are used again after the clicks, so the card must keep these buttons when
        // the position moves instead of rebuilding them.
        StyledButton *previous = named<StyledButton>(card, u"previousInsight"_s);
        StyledButton *next = named<StyledButton>(card, u"nextInsight"_s);
        QVERIFY(!previous->isEnabled());
        next->click();
        next->click();
        // Compared without waiting: the position, the arrows and current() have to be up to date
        // when click() returns. Two steps from the first of three insights reach the last.
        QCOMPARE(labelText(card, u"insightPosition"_s), u"3 de 3"_s);
        QVERIFY(!next->isEnabled());
        QCOMPARE(card.current(), f.insights.at(2).id);

        // The button belongs to the card that its own click takes away. The board's list is
        // updated at once, while the carousel drops the card later, hence the waits that follow.
        card.carousel()->cards().at(2)->boardButton()->click();
        QVERIFY(f.state.pm().boardInsightIDs().contains(f.insights.at(2).id));
        QTRY_COMPARE(card.carousel()->cards().size(), 2);
        QTRY_COMPARE(labelText(card, u"insightPosition"_s), u"1 de 2"_s);
        QCOMPARE(card.carousel()->horizontalScrollBar()->value(), 0);
    }

    // Where the row comes to rest after the maker scrolls it: the nearest
    // leading edge of a card, or the end of the row, which several cards
    // may share.
    void carouselRestsOnACard_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("maxOffset");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("index");
        // Rounding to the nearest edge, the rows with a long range fit a stride between 256 and
        // 400: 200 must be at least half a stride, and 640 at most two and a half. A change of
        // stride beyond that needs other offsets here.
        QTest::newRow("just past the first") << 100 << 2000 << 5 << 0 << 0;
        QTest::newRow("past half a card") << 200 << 2000 << 5 << 0 << 1;
        QTest::newRow("near the third") << 640 << 2000 << 5 << 0 << 2;
        // The row can scroll only 54 pixels, so the second and third cards both rest at its end.
        // Arriving there from the first card picks the nearer of them, index 1.
        QTest::newRow("end of a short row") << 54 << 54 << 3 << 0 << 1;
        // At the shared end the current card is kept if it is one of those resting there;
        // otherwise the position would fall back from the third to the second without any
        // movement.
        QTest::newRow("end kept by the last") << 54 << 54 << 3 << 2 << 2;
        // 20 is closer to 0 than to 54, so the row returns to the first card even though the
        // current one is the third.
        QTest::newRow("back to the start") << 20 << 54 << 3 << 2 << 0;
    }
    void carouselRestsOnACard()
    {
        QFETCH(int, offset);
        QFETCH(int, maxOffset);
        QFETCH(int, count);
        QFETCH(int, current);
        QTEST(InsightCarousel::restIndex(offset, maxOffset, count, current), "index");
    }

    void scrollingByHandSnapsAndMovesThePosition()
    {
        CardFixture f;
        PMInsightsCard card(f.state);
        // Narrow enough for the row to overflow by more than one stride, which the check on
        // maximum() confirms. With less room to scroll the bar would clamp the value and the
        // second card could not come to rest at its leading edge.
        card.resize(500, 600);
        card.show();
        QScrollBar *bar = card.carousel()->horizontalScrollBar();
        QVERIFY(bar->maximum() > InsightCarousel::stride);
        // Stops 100 pixels short of the second card, which is closer to it than to the first, so
        // the row must travel on by itself to exactly one stride and the position must follow.
        bar->setValue(InsightCarousel::stride - 100);
        QTRY_COMPARE(bar->value(), InsightCarousel::stride);
        QTRY_COMPARE(labelText(card, u"insightPosition"_s), u"2 de 3"_s);
        QCOMPARE(card.current(), f.insights.at(1).id);
    }

    // Only a page of the product with a number gives an insight its code.
    void codeOfTheCitedPage_data()
    {
        QTest::addColumn<int>("page"); // 0 none, 1 the numbered spec, 2 a page without number, 3 another product's
        QTest::addColumn<QString>("code");
        QTest::newRow("numbered spec") << 1 << u"S-3"_s;
        QTest::newRow("no page") << 0 << QString();
        QTest::newRow("page without number") << 2 << QString();
        QTest::newRow("page not among the product's") << 3 << QString();
    }
    void codeOfTheCitedPage()
    {
        QFETCH(int, page);
        CardFixture f;
        std::optional<QUuid> pageID;
        if (page == 1)
            pageID = f.spec.id;
        else if (page == 2)
            pageID = f.addPage(f.product.id, PageKind::doc, u"Notas"_s).id;
        else if (page == 3)
            pageID = QUuid::createUuid();
        // Replaces the fixture's three insights, so that first() below is the one citing the
        // chosen page.
        f.state.pm().setPmInsights({insight(u"review"_s, u"Algo"_s, pageID)});
        QFETCH(QString, code);
        QCOMPARE(f.model().carousel.first().code.value_or(QString()), code);

        PMInsightsCard card(f.state);
        card.resize(1000, 600);
        InsightCard *shown = card.carousel()->cards().first();
        // The link exists exactly when the model has a code and is null otherwise. The card is
        // never shown in this test: its carousel is filled on construction.
        QCOMPARE(shown->codeLink() != nullptr, !code.isEmpty());
        if (shown->codeLink()) {
            QCOMPARE(shown->codeLink()->text(), u"S-3 ↗"_s);
            QCOMPARE(shown->codeLink()->toolTip(), u"Abrir S-3"_s);
        }
    }

    // What shows around the carousel follows Claude Code, the job and the
    // last search.
    void linesFollowClaudeAndTheJob_data()
    {
        QTest::addColumn<int>("claudeState"); // 0 unknown, 1 found signed out, 2 ready, 3 status without a path
        QTest::addColumn<int>("jobState"); // 0 none, 1 running, 2 failed, 3 ended well, 4 a page's review failed
        QTest::addColumn<bool>("withInsights");
        QTest::addColumn<bool>("searched");
        QTest::addColumn<QString>("connect"); // the message, or "" without the prompt
        QTest::addColumn<bool>("actions");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("lastSearch");
        QTest::addColumn<bool>("jobRow");
        QTest::addColumn<bool>("nothingUrgent");
        const QString missing = u"Para avisarte y revisar necesito Claude Code en este ordenador."_s;
        const QString signedOut
            = u"No puedo usar Claude Code: no tiene la sesión iniciada. Mientras tanto no reviso ni aviso."_s;
        // A status that was never set gives the same message as one without a path. The time of
        // the last search stays hidden although one is stored, because it shows only when Claude
        // Code is ready.
        QTest::newRow("not installed, nothing yet")
            << 0 << 0 << false << true << missing << false << false << false << false << false;
        QTest::newRow("status without a program")
            << 3 << 0 << true << true << missing << false << false << false << false << false;
        QTest::newRow("signed out") << 1 << 0 << false << true << signedOut << false << false << false << false
                                    << false;
        // The only row that announces nothing urgent: Claude Code is ready, a search was made,
        // there are no insights and no job is running.
        QTest::newRow("ready, nothing found")
            << 2 << 0 << false << true << QString() << true << true << true << false << true;
        QTest::newRow("ready, never searched")
            << 2 << 0 << true << false << QString() << true << true << false << false << false;
        // While a job runs the actions stay in view but disabled, and the job row shows instead of
        // the last search and the line about nothing urgent.
        QTest::newRow("a job running") << 2 << 1 << false << true << QString() << true << false << false << true
                                       << false;
        // A failed job keeps its row next to the last search, and the actions are enabled again.
        // The row of a job that ended well goes away, as the final case shows.
        QTest::newRow("a job failed") << 2 << 2 << true << true << QString() << true << true << true << true << false;
        QTest::newRow("a page's review failed")
            << 2 << 4 << true << true << QString() << true << true << true << false << false;
        QTest::newRow("a job ended well")
            << 2 << 3 << true << true << QString() << true << true << true << false << false;
    }
    void linesFollowClaudeAndTheJob()
    {
        QFETCH(int, claudeState);
        QFETCH(int, jobState);
        QFETCH(bool, withInsights);
        QFETCH(bool, searched);
        CardFixture f;
        if (!withInsights)
            f.state.pm().setPmInsights({});
        if (claudeState == 1)
            f.state.ai().setClaudeStatus(claude(true, false));
        else if (claudeState == 2)
            f.state.ai().setClaudeStatus(claude(true, true));
        else if (claudeState == 3)
            f.state.ai().setClaudeStatus(claude(false, false));
        if (jobState == 1)
            f.state.ai().setPmJob(job(u"Buscar avisos"_s, true));
        else if (jobState == 2)
            f.state.ai().setPmJob(job(u"Buscar avisos"_s, false, u"Claude Code se ha cerrado."_s));
        else if (jobState == 3)
            f.state.ai().setPmJob(job(u"Buscar avisos"_s, false));
        else if (jobState == 4) {
            // Its failure shows on the page that asked for it.
            AIState &ai = f.state.ai();
            // The origin names a page, and that keeps the failure off this card. The jobs made by
            // the helper carry no origin and do show. The returned id is what lets changePMJob end
            // this same job.
            const quint64 review = *ai.beginPMJob(
                u"Revisar S-1"_s, std::nullopt, PMJobOrigin{PMJobOrigin::page(QUuid::createUuid()), {}, std::nullopt});
            ai.changePMJob(review, [](PMJob &shown) {
                shown.running = false;
                shown.error = u"Claude Code se ha cerrado."_s;
            });
        }
        // Stored under a key of this product and measured from the fixture's clock, not the real
        // one, so the age of 2 hours in the text expected below stays fixed.
        if (searched)
            f.defaults.setValue(PMState::insightsAtKey(f.product.id),
                                ReferenceDate::toSeconds(f.clock.now().addSecs(-2 * 3600)));

        const PMInsightsCardModel model = f.model();
        QFETCH(QString, connect);
        QCOMPARE(model.connect ? model.connect->message : QString(), connect);
        // Only the signed-out state gets the red dot; a missing program, with or without a status,
        // gets the faint one.
        if (model.connect)
            QCOMPARE(model.connect->dot, claudeState == 1 ? Theme::red : Theme::textFaint);
        QTEST(model.showsActions, "actions");
        QTEST(model.actionsEnabled, "enabled");
        QTEST(model.lastSearch.has_value(), "lastSearch");
        QTEST(model.showsJobRow, "jobRow");
        QTEST(model.showsNothingUrgent, "nothingUrgent");
        QCOMPARE(model.carousel.isEmpty(), !withInsights);
        if (model.lastSearch)
            QCOMPARE(*model.lastSearch,
                     u"Tavorn miró el producto hace 2 horas. Vuelve a mirar solo cada día; solo "
                     "avisa si encuentra algo que importe."_s);

        PMInsightsCard card(f.state);
        card.resize(1000, 700);
        card.show();
        // The widget is held to the answers of the model just checked, so a part that one shows
        // and the other denies fails here.
        QCOMPARE(named<PMJobRow>(card, u"pmJobRow"_s) != nullptr, model.showsJobRow);
        QCOMPARE(named<QWidget>(card, u"connectPrompt"_s) != nullptr, !connect.isEmpty());
        QCOMPARE(named<StyledButton>(card, u"searchInsights"_s) != nullptr, model.showsActions);
        QCOMPARE(named<QWidget>(card, u"insightCarousel"_s) != nullptr, withInsights);
    }

    void noLastSearchWithoutAProduct()
    {
        CardFixture f;
        f.state.ai().setClaudeStatus(claude(true, true));
        f.defaults.setValue(PMState::insightsAtKey(f.product.id), ReferenceDate::toSeconds(f.clock.now()));
        // Proves that the line is there with a ready status and a stored search, so its absence
        // below can only come from the selection. The search time is kept per product, and without
        // a product there is none to look up.
        QVERIFY(f.model().lastSearch);
        f.state.setSelectedProductID(std::nullopt);
        QVERIFY(!f.model().lastSearch);
    }

    // Without a backend the runner ends each job at once, so the job it
    // was given shows its title.
    void buttonsStartTheirJobsAndConnectOpensTheSettings()
    {
        CardFixture f;
        PMInsightsCard card(f.state);
        card.resize(1000, 700);
        card.show();
        // The fixture sets no Claude status, so the card starts with the connect prompt. Setting a
        // ready status below replaces it with the actions, whose buttons have to be waited for.
        named<StyledButton>(card, u"connectClaude"_s)->click();
        QVERIFY(f.state.sheets().showingAISettings());

        f.state.ai().setClaudeStatus(claude(true, true));
        QTRY_VERIFY(named<StyledButton>(card, u"searchInsights"_s));
        named<StyledButton>(card, u"searchInsights"_s)->click();
        // The job may not exist yet on the first tries; the default PMJob then supplies a title
        // that does not match and the wait goes on.
        QTRY_COMPARE(f.state.ai().pmJob().value_or(PMJob()).title, u"Buscar avisos"_s);

        QTRY_VERIFY(named<StyledButton>(card, u"analyze"_s));
        Popover *menu = card.showAnalyses();
        QStringList titles;
        for (const StyledButton *row : menu->findChildren<StyledButton *>())
            titles.append(row->accessibleName());
        QStringList expected;
        for (const PMAnalysis analysis : PMAnalysis::allCases())
            expected.append(analysis.title());
        // The comparison includes the order, so the menu must list the analyses as allCases does.
        // An analysis added there is expected here without touching the test.
        QCOMPARE(titles, expected);
        menu->findChild<StyledButton *>(u"analysis-risks"_s)->click();
        // Choosing an analysis closes the menu within the click, before its job appears.
        QVERIFY(!menu->isVisible());
        QTRY_COMPARE(f.state.ai().pmJob().value_or(PMJob()).title, u"Riesgos y deuda"_s);
    }

    // A stored analysis the card does not know still shows, with the
    // generic icon and title; only a report with a page can open it, and
    // removing one keeps the others.
    void reportsShowWhatTheyKnow()
    {
        CardFixture f;
        const PMReport known{QUuid::createUuid(), u"specAudit"_s, f.clock.now().addDays(-1), u"Faltan criterios."_s,
                             f.spec.id};
        const PMReport unknown{QUuid::createUuid(), u"pricing"_s, f.clock.now().addSecs(-300), u"Precios."_s,
                               std::nullopt};
        f.state.pm().setPmReports({known, unknown});
        const PMInsightsCardModel model = f.model();
        QCOMPARE(model.reports.size(), 2);
        // Reports keep the order in which they are stored: the one from yesterday stays ahead of
        // the one made five minutes ago.
        QCOMPARE(model.reports.at(0).icon, u"checklist"_s);
        QCOMPARE(model.reports.at(0).title, u"Auditar las specs"_s);
        QCOMPARE(model.reports.at(0).date, u"ayer"_s);
        QCOMPARE(model.reports.at(1).icon, u"doc.text.magnifyingglass"_s);
        QCOMPARE(model.reports.at(1).title, u"Análisis"_s);

        PMInsightsCard card(f.state);
        card.resize(1000, 900);
        card.show();
        QList<QWidget *> rows = card.findChildren<QWidget *>(u"report"_s);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.at(0)->findChild<StyledButton *>(u"openReport"_s));
        QVERIFY(!rows.at(1)->findChild<StyledButton *>(u"openReport"_s));
        rows.at(1)->findChild<StyledButton *>(u"buildReport"_s)->click();
        QVERIFY(f.state.sheets().buildBrief());
        // Compared with the brief built from the same report rather than with a literal, so the
        // wording can change without breaking this test.
        QCOMPARE(f.state.sheets().buildBrief()->task, BuildBriefs::forReport(unknown).task);
        rows.at(0)->findChild<StyledButton *>(u"removeReport"_s)->click();
        // The state loses the report within the click, but the row leaves the card later. The rows
        // collected above may be gone by then, so the count is taken from the card again.
        QCOMPARE(f.state.pm().pmReports(), QList<PMReport>{unknown});
        QTRY_COMPARE(shownCount<QWidget>(card, u"report"_s), 1);
    }

    // A long summary keeps to 4 lines with 2 pixels between them; the icon
    // sits 2 pixels below the row's inner top.
    void reportRowLayout()
    {
        CardFixture f;
        // Thirty sentences need far more than 4 lines at this width, so the limit is really
        // reached.
        const QString summary = QStringList(30, u"Faltan criterios de aceptación en tres specs."_s).join(u' ');
        f.state.pm().setPmReports(
            {PMReport{QUuid::createUuid(), u"specAudit"_s, f.clock.now(), summary, std::nullopt}});
        PMInsightsCard card(f.state);
        card.resize(700, 900);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto *row = card.findChild<QWidget *>(u"report"_s);
        auto *text = row->findChild<WrappedText *>(u"reportSummary"_s);
        QTRY_COMPARE(text->shownLines(text->width()).size(), 4);
        const int lineHeight = QFontMetrics(text->textFont()).lineSpacing();
        // Four lines have three gaps: with a line spacing of 17 the height would be 4 * 17 + 3 * 2
        // = 74. A gap after the last line would make it 76.
        QCOMPARE(text->heightForWidth(text->width()), 4 * lineHeight + 3 * 2);
        QCOMPARE(row->findChild<QWidget *>(u"reportIcon"_s)->y(), 12 + 2);
    }

    // Titles, reasons and summaries come from the AI: markup in them is text.
    void outsideTextIsShownAsWritten()
    {
        CardFixture f;
        f.state.pm().setPmInsights({insight(u"review"_s, u"<b>Negrita</b> & <a href='x'>enlace</a>"_s)});
        PMInsightsCard card(f.state);
        card.resize(1000, 600);
        const InsightCard *shown = card.carousel()->cards().first();
        QCOMPARE(shown->findChild<WrappedText *>(u"insightTitle"_s)->text(),
                 u"<b>Negrita</b> & <a href='x'>enlace</a>"_s);
        // A QLabel left at its default format guesses whether its text is rich, so each label in
        // the card needs plain text set explicitly, also those whose words are fixed.
        for (const QLabel *label : card.findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void pictures_data() { appearanceRows(); }
    void pictures()
    {
        // Declared before the widgets, so it outlives them and is still in place for both
        // pictures.
        const PictureAppearance appearance;
        CardFixture f;
        f.state.ai().setClaudeStatus(claude(true, true));
        f.defaults.setValue(PMState::insightsAtKey(f.product.id),
                            ReferenceDate::toSeconds(f.clock.now().addSecs(-3 * 3600)));
        // Marks one of the three as seen, so the picture has insights with and without the "Nuevo"
        // mark. The list changed below is a copy with the same ids, and the mark still matches.
        f.defaults.setValue(PMInsightsCardModel::seenKey, Uuid::upper(f.insights.at(1).id));
        QList<PMInsight> shown = f.insights;
        shown[0].actionLabel = u"Quitar la clave"_s;
        f.state.pm().setPmInsights(shown);
        f.state.pm().setPmReports({PMReport{QUuid::createUuid(), u"roadmap"_s, f.clock.now().addDays(-2),
                                            u"Ahora: pagos y exportación. Después: la app de Android. Más adelante: "
                                            "equipos."_s,
                                            f.spec.id}});
        QWidget backdrop;
        backdrop.setAutoFillBackground(true);
        QPalette palette = backdrop.palette();
        palette.setColor(QPalette::Window, Theme::color(Theme::panel));
        backdrop.setPalette(palette);
        // The backdrop owns the card as its parent, so the card needs no delete.
        auto *card = new PMInsightsCard(f.state, &backdrop);
        const int height = card->heightForWidth(1000);
        card->setGeometry(40, 32, 1000, height);
        // The card has margins of 40 at the sides and 32 above and below: 1000 + 2 * 40 = 1080
        // wide, and 64 more than its height.
        backdrop.resize(1080, height + 64);
        backdrop.show();
        QVERIFY(appearance.save(backdrop, u"insights-card"_s));

        // A job asked for from the home that failed: named, in Spanish, with
        // its retry.
        AIState &ai = f.state.ai();
        // With the product's home as origin the failure does show on this card, unlike that of a
        // job started from a page. The lambda does nothing because the retry is only pictured, not
        // clicked.
        const quint64 job = *ai.beginPMJob(u"Documentar Alfa"_s, std::nullopt,
                                           PMJobOrigin{PMJobOrigin::home(f.product.id), [] {}, std::nullopt});
        ai.changePMJob(job, [](PMJob &shown) {
            shown.running = false;
            shown.error = AIState::friendly(u"API Error: 400 {\"type\":\"error\"}"_s);
        });
        QTRY_VERIFY(named<StyledButton>(*card, u"pmJobRetry"_s));
        // Measured again only after the retry button has appeared: the job row changes what the
        // card contains, and the earlier height could cut it off in the picture.
        const int failedHeight = card->heightForWidth(1000);
        card->setGeometry(40, 32, 1000, failedHeight);
        backdrop.resize(1080, failedHeight + 64);
        QVERIFY(appearance.save(backdrop, u"insights-card-failed"_s));
    }
};

TAVORN_TEST_MAIN(InsightsCardTest)
#include "tst_insightscard.moc"
