// The card of a spec on the board of phases: its checklist and question
// counts, badges, byline, title and edit time, the hover hammer and its
// menu, and pictures of a column of cards in both appearances.
#include "Accessibility.h"
#include "AppearancePictures.h"
#include "BlockingWait.h"
#include "GitRepositories.h"
#include "StateFixture.h"
#include "TavornTest.h"
#include "ai/AIState.h"
#include "app/AppScreen.h"
#include "pages/ListText.h"
#include "pm/PMState.h"
#include "tasks/BoardCard.h"
#include "tasks/BoardCardModel.h"
#include "tasks/BoardColumn.h"
#include "tasks/CollapsedColumn.h"
#include "tasks/PhaseBoardView.h"
#include "ui/style/AreaColor.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/WrappedText.h"
#include "workshop/WorkshopState.h"

#include "app/SheetRequests.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tavorn {

namespace {

using Badge = BoardCardModel::Badge;
using Counts = BoardCardModel::Counts;

// The state behind the cards, with one product open. Pages live in the store, and summary() and
// model() look them up by id, so a page can be changed, put again and modelled from the older copy
// that the test still holds.
struct CardState
{
    // Must stay declared before product, whose initialiser calls openWithProduct() on it.
    test::StateFixture f;
    Product product = f.openWithProduct();

    // The edit time is three hours before the fixture's clock, which is why cards made here first
    // read "hace 3 h". The returned page is a copy: changing it does nothing until it is put in
    // the store again.
    LocalPage addSpec(const QString &title, const QString &content = {}, std::optional<int> number = std::nullopt,
                      PageStatus status = PageStatus::design, std::optional<QString> area = std::nullopt)
    {
        LocalPage page = LocalPage::newIn(product.id, std::nullopt, PageKind::spec, 1, status, QUuid::createUuid(),
                                          f.clock.now().addSecs(-3 * 3600));
        page.title = title;
        page.content = content;
        page.number = number;
        page.area = area;
        page.dirty = false;
        f.state.store()->put(page);
        return page;
    }

    // Uses nothing of the argument but its id, so the summary shows what the store holds now, not
    // what the caller's copy says.
    PageSummary summary(const LocalPage &page) const { return f.page(page.id).summary(); }
    BoardCardModel model(const LocalPage &page, std::optional<int> pull = std::nullopt) const
    {
        return BoardCardModel::of(f.state, summary(page), pull);
    }

    // Replaces the comments of this page instead of adding to them: a call with 2 and then one
    // with 1 leaves one comment. A count of 0 leaves an empty list under the page's id, which the
    // model must treat as no comments. The whole map is read and set back so that other pages keep
    // theirs.
    void comment(const LocalPage &page, int count)
    {
        QList<PMComment> comments;
        for (int n = 0; n < count; ++n)
            comments.append({QUuid::createUuid(), page.id, u"Frase"_s, u"Comentario"_s, u"2026-03-01T10:00:00Z"_s});
        PMState::CommentsByPage all = f.state.pm().pmComments();
        all.insert(page.id, comments);
        f.state.pm().setPmComments(all);
    }
};

// The texts of the card's menu in order, with a dash for each separator so that grouping can be
// compared too. The menu is filled anew on each call and so follows the card's model at that
// moment.
QStringList menuEntries(BoardCard &card)
{
    QMenu menu;
    card.fillMenu(menu);
    QStringList entries;
    for (QAction *action : menu.actions())
        entries.append(action->isSeparator() ? u"—"_s : action->text());
    return entries;
}

} // namespace

class BoardCardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsReadTheChecklist_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("questions");

        // Both "x" and "X" count as done, giving 2. The third box is open and makes the total 3.
        // The last has no text after it and is left out; counting it would give 4.
        QTest::newRow("ticked, capital X, unticked, empty")
            << u"- [x] uno\n- [X] dos\n- [ ] tres\n- [ ]"_s << 2 << 3 << 0;
        // Boxes under the questions heading stay out of the checklist: the open one is the single
        // question, and the ticked one counts nowhere. The next heading ends the section, so
        // "Exporta" is the whole total of 1.
        QTest::newRow("open questions, then another heading")
            << u"## Preguntas abiertas\n- [ ] ¿Quién?\n- [x] ¿Cuándo?\n## Criterios\n- [ ] Exporta"_s << 0 << 1 << 1;
        QTest::newRow("indented by spaces and a tab") << u"   - [ ] a\n\t- [x] b"_s << 1 << 2 << 0;
        // What does not count as a box: a list mark other than a hyphen, no space after the
        // hyphen, brackets holding anything but one space or x, and a box followed by nothing but
        // spaces or a tab.
        QTest::newRow("other list marks and blank boxes")
            << u"* [ ] a\n+ [ ] b\n1. [ ] c\n-[ ] d\n- [] e\n- [ x ] f\n- [ ]   \n- [x]\t"_s << 0 << 0 << 0;
        // The questions heading is matched at another level, in capitals and with more words after
        // it. "#Criterios" has no space after its mark and yet ends the section, so "c" goes to
        // the checklist and not to the questions.
        QTest::newRow("a heading glued to its word closes the questions")
            << u"### PREGUNTAS ABIERTAS del diseño\n- [ ] q\n#Criterios\n- [ ] c"_s << 0 << 1 << 1;
        QTest::newRow("a heading of Preguntas alone is no questions section")
            << u"## Preguntas\n- [ ] q"_s << 0 << 1 << 0;
        QTest::newRow("code fences are read like any line") << u"```\n- [x] x\n```"_s << 1 << 1 << 0;
        // Lines end at the line feed alone, so the second item is "- [ ]" followed by a carriage
        // return. That return counts as text, which makes the total 2, where trailing spaces or a
        // tab would have left the item out.
        QTest::newRow("a carriage return is text") << u"- [ ] a\r\n- [ ]\r\n"_s << 0 << 2 << 0;
        QTest::newRow("nothing") << QString() << 0 << 0 << 0;
    }

    void countsReadTheChecklist()
    {
        QFETCH(QString, markdown);
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(int, questions);
        QCOMPARE(BoardCardModel::counts(markdown), (Counts{done, total, questions}));
    }

    // The badges come in a fixed order: checklist, open questions, Figma frames, pull request. One
    // with nothing to tell is left out, so the index of a badge depends on which others are there.
    void badgesSayWhatIsThere()
    {
        QVERIFY(BoardCardModel::badges({}, 0, std::nullopt).isEmpty());

        // The counts are done, total and questions, as counts() gives them. An unfinished
        // checklist is muted and framed, without a tint.
        const QList<Badge> partial = BoardCardModel::badges({2, 3, 0}, 0, std::nullopt);
        QCOMPARE(partial.size(), 1);
        QCOMPARE(partial[0].text, u"2/3"_s);
        QCOMPARE(partial[0].color, Theme::textMuted);
        QVERIFY(partial[0].framed && !partial[0].tinted);
        QCOMPARE(partial[0].toolTip, u"Casillas hechas: 2 de 3"_s);

        // With done equal to total the badge turns green and tinted.
        const QList<Badge> complete = BoardCardModel::badges({4, 4, 0}, 0, std::nullopt);
        QCOMPARE(complete[0].text, u"4/4"_s);
        QCOMPARE(complete[0].color, Theme::green);
        QVERIFY(complete[0].tinted);

        // One of each, so that all four badges appear and each countable tooltip takes its
        // singular form.
        const QList<Badge> all = BoardCardModel::badges({0, 1, 1}, 1, 12);
        QStringList texts, tips;
        for (const Badge &badge : all) {
            texts.append(badge.text);
            tips.append(badge.toolTip);
        }
        QCOMPARE(texts, (QStringList{u"0/1"_s, u"1"_s, u"1"_s, u"#12"_s}));
        QCOMPARE(tips,
                 (QStringList{u"Casillas hechas: 0 de 1"_s, u"1 pregunta abierta"_s, u"1 marco de Figma la cita"_s,
                              u"El PR #12, abierto en GitHub, la cita"_s}));
        QCOMPARE(all[1].color, Theme::accent);
        QCOMPARE(all[3].color, (ColorPair{0x7BD88F, 0x2F9E68}));

        // A total of 0 drops the checklist badge, so the questions move up to index 0 and the
        // frames to index 1. Both tooltips are now plural, the verb included.
        const QList<Badge> many = BoardCardModel::badges({0, 0, 3}, 2, std::nullopt);
        QCOMPARE(many[0].toolTip, u"3 preguntas abiertas"_s);
        QCOMPARE(many[1].toolTip, u"2 marcos de Figma la citan"_s);

        const QList<Badge> pullOnly = BoardCardModel::badges({}, 0, 7);
        QCOMPARE(pullOnly.size(), 1);
        QCOMPARE(pullOnly[0].kind, Badge::Kind::pull);
    }

    void theEditTimeIsShort_data()
    {
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("30 s") << 30 << u"ahora"_s;
        // An edit stamped five minutes after the reading, as when two computers' clocks disagree,
        // reads as just now and never as a negative age.
        QTest::newRow("ahead of the clock") << -300 << u"ahora"_s;
        // The first age that is told in minutes.
        QTest::newRow("60 s") << 60 << u"hace 1 min"_s;
        QTest::newRow("3 h") << 3 * 3600 << u"hace 3 h"_s;
    }

    void theEditTimeIsShort()
    {
        QFETCH(int, secondsAgo);
        QFETCH(QString, text);
        // Read once and used for both ends, so the age is exactly the row's seconds. Two readings
        // could differ and push a row over a limit.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QCOMPARE(BoardCardModel::edited(now.addSecs(-secondsAgo), now), text);
    }

    void theEditTimeHoldsUntilItsWordsMoveOn()
    {
        // Clock times from the edit to past a year, ever further apart: the
        // words hold until the moment given and change at it.
        const QDateTime editedAt(QDate(2026, 1, 30), QTime(23, 59, 30, 500));
        // Milliseconds between readings, growing by 2 % each time: the first step is 7 ms and the
        // last ones are about 8 days, so some 930 readings cover both the quick changes after the
        // edit and the slow ones a year on. They begin 90 s before the edit, which also covers an
        // edit ahead of the clock.
        double step = 7;
        for (QDateTime now = editedAt.addSecs(-90); now < editedAt.addDays(400); now = now.addMSecs(qint64(step))) {
            step *= 1.02;
            const QString words = BoardCardModel::edited(editedAt, now);
            const QDateTime until = BoardCardModel::editedUntil(editedAt, now);
            // Strictly later than now, since a card waiting for a moment already reached would
            // have nothing left to wait for.
            QVERIFY2(until > now, qPrintable(now.toString(Qt::ISODateWithMs)));
            // Exact to the millisecond: the words are still the same 1 ms before the moment and
            // differ at it. Too early a moment fails the second check, too late a one the first.
            QCOMPARE(BoardCardModel::edited(editedAt, until.addMSecs(-1)), words);
            QVERIFY2(BoardCardModel::edited(editedAt, until) != words, qPrintable(until.toString(Qt::ISODateWithMs)));
        }
    }

    // A card's box, drawn from one small picture stretched to the card,
    // looks as the rounded box drawn at the card's size: fill, area strip
    // and border, corners and edges.
    void theBoxLooksDrawnAtTheCardsSize()
    {
        CardState s;
        BoardCard card(s.f.state, s.model(s.addSpec(u"Login"_s, {}, 3, PageStatus::design, u"Pagos"_s)));
        card.resize(253, 141);
        // Starts transparent, so that the pixels outside the rounded corners are compared by their
        // alpha as well.
        QImage drawn(card.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        // Without DrawWindowBackground the widget's own backdrop is not painted, which would fill
        // the corners outside the curve.
        card.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);

        QImage expected(card.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF whole(QPointF(0, 0), QSizeF(card.size()));
        // Inset by half a pixel because a pen 1 wide is centred on its path: along the left side
        // the stroke then covers x from 0 to 1 exactly, instead of being smeared over two columns.
        const QRectF box = whole.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(Theme::card));
        painter.drawRoundedRect(box, 8, 8);
        // The area strip is 3 wide and cut to the rounded outline, so it follows the corners. It
        // is painted after the fill and before the border, which has to lie on top of it.
        QPainterPath outline;
        outline.addRoundedRect(whole, 8, 8);
        QPainterPath edge;
        edge.addRect(QRectF(0, 0, 3, whole.height()));
        painter.fillPath(outline.intersected(edge), AreaColor::of(u"Pagos"_s));
        painter.setPen(QPen(Theme::color(Theme::border), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 8, 8);
        painter.end();

        // A band along every side, where the card holds no text.
        constexpr int band = 4;
        QStringList differing;
        for (int y = 0; y < card.height(); ++y) {
            for (int x = 0; x < card.width(); ++x) {
                const bool inBand = x < band || y < band || x >= card.width() - band || y >= card.height() - band;
                const QColor a = drawn.pixelColor(x, y);
                const QColor b = expected.pixelColor(x, y);
                // Two levels of difference in each channel are allowed for rounding when the small
                // picture is stretched and blended. More than that is a visible difference.
                const bool alike = std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
                    && std::abs(a.blue() - b.blue()) <= 2 && std::abs(a.alpha() - b.alpha()) <= 2;
                if (inBand && !alike)
                    differing.append(u"%1,%2"_s.arg(x).arg(y));
            }
        }
        // Names the first 20 differing pixels, enough to tell a wrong corner from a wrong side
        // without flooding the log.
        QVERIFY2(differing.isEmpty(), qPrintable(differing.mid(0, 20).join(u' ')));
    }

    // The dots before the area and before the comments are the card's own,
    // 5 points left of their texts and centred down them, and the card is
    // filled between its edges.
    void theDotsSitBeforeTheirTexts()
    {
        CardState s;
        const LocalPage spec = s.addSpec(u"Login"_s, {}, 3, PageStatus::design, u"Pagos"_s);
        s.comment(spec, 2);
        BoardCard card(s.f.state, s.model(spec));
        // The dot before the byline goes with comments, so the second half of the test would mean
        // nothing if the byline told the author instead.
        QVERIFY(card.model().bylineIsComments);
        card.resize(253, card.heightForWidth(253));
        card.show();
        // The texts' positions are read below, so the window has to be up and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        const QImage drawn = card.grab().toImage();
        // On a scaled screen the grabbed picture has more pixels than the card has points, so each
        // point is multiplied by this ratio before its pixel is read.
        const qreal ratio = drawn.devicePixelRatio();
        const auto at = [&](QPoint point) { return drawn.pixelColor((QPointF(point) * ratio).toPoint()).rgb(); };
        // The window may open under the pointer, and a hovered card has another fill. The expected
        // colour is therefore taken from the card's state at this moment.
        const QString fill = Theme::color(card.isHovering() ? Theme::cardHover : Theme::card).name();

        const auto texts = card.findChildren<ListText *>();
        const auto area = std::find_if(texts.cbegin(), texts.cend(),
                                       [](const ListText *text) { return text->text() == u"Pagos"_s; });
        QVERIFY(area != texts.cend());
        const ListText *byline = card.findChild<ListText *>(u"cardByline"_s);
        QVERIFY(byline);
        const struct
        {
            const ListText *text;
            int diameter;
            QColor color;
        } dots[] = {{*area, 7, AreaColor::of(u"Pagos"_s)}, {byline, 6, Theme::color(Theme::accent)}};
        for (const auto &dot : dots) {
            const QRect text = dot.text->geometry();
            const int top = text.top() + (text.height() - dot.diameter) / 2;
            // The pixel in the middle of the dot. For the area's dot, 7 across, that is left - 5 -
            // 3 - 1 = left - 9, the centre of the columns left - 12 to left - 6, with the 5 points
            // of gap after them.
            const QPoint middle(text.left() - 5 - dot.diameter / 2 - 1, top + dot.diameter / 2);
            QCOMPARE(QColor(at(middle)).name(), dot.color.name());
            // Two points left of the text lies inside the gap, so it must show the plain fill. A
            // dot too wide or too near would colour it.
            QCOMPARE(QColor(at(QPoint(text.left() - 2, middle.y()))).name(), fill);
        }
        // Right of the short title, where nothing is written.
        const QRect title = card.titleText()->geometry();
        QCOMPARE(QColor(at(QPoint(card.width() - 20, title.center().y()))).name(), fill);
    }

    // A board left open moves on by itself, every card of every column,
    // with nothing else changed.
    void theCardsOfABoardLeftAloneFollowTheClock()
    {
        CardState s;
        const LocalPage login = s.addSpec(u"Login"_s);
        const LocalPage exported = s.addSpec(u"Exportar"_s, {}, std::nullopt, PageStatus::build);
        PhaseBoardView board(s.f.state);
        board.resize(1600, 700);
        board.show();
        // Looks the card up on each call instead of keeping a pointer, so the test holds whether
        // the board updates its cards or makes new ones.
        const auto edited = [&board](PageStatus status, const LocalPage &page) {
            return qobject_cast<BoardColumn *>(board.column(status))->card(page.id)->editedText();
        };
        QCOMPARE(edited(PageStatus::design, login), u"hace 3 h"_s);
        QCOMPARE(edited(PageStatus::build, exported), u"hace 3 h"_s);
        // Nothing else is touched: no page is stored and no model set. The comparisons after it do
        // not wait, so the cards must have their new words by the time advance() returns.
        s.f.clock.advance(1h);
        QCOMPARE(edited(PageStatus::design, login), u"hace 4 h"_s);
        QCOMPARE(edited(PageStatus::build, exported), u"hace 4 h"_s);
    }

    void aCardGivenItsModelAgainFollowsTheClock()
    {
        CardState s;
        const BoardCardModel model = s.model(s.addSpec(u"Login"_s));
        BoardCard card(s.f.state, model);
        QCOMPARE(card.editedText(), u"hace 3 h"_s);
        // The age is now 3 h 59 min, and hours are cut down, not rounded. One more minute makes it
        // 4 h.
        s.f.clock.advance(59min);
        card.setModel(model);
        QCOMPARE(card.editedText(), u"hace 3 h"_s);
        s.f.clock.advance(1min);
        card.setModel(model);
        QCOMPARE(card.editedText(), u"hace 4 h"_s);
        // The clock goes back from an age of 4 h to one of 2 h, and the words must go back too. A
        // card that kept its words until a moment worked out earlier would still say 4 h, since
        // that moment is ahead again.
        s.f.clock.setNow(s.f.clock.now().addSecs(-2 * 3600));
        card.setModel(model);
        QCOMPARE(card.editedText(), u"hace 2 h"_s);
    }

    void theModelComesFromThePageAndTheState()
    {
        CardState s;
        // Gives one done of two, and one open question.
        const LocalPage spec
            = s.addSpec(u"Exportar a CSV"_s, u"- [x] a\n- [ ] b\n## Preguntas abiertas\n- [ ] ¿Excel?"_s, 3);
        s.comment(spec, 2);
        // Read back from the store, changed and put again. The older copy in spec still serves
        // below, because the model is found by its id.
        LocalPage written = s.f.page(spec.id);
        written.writtenBy = u"Tavorn"_s;
        s.f.state.store()->put(written);

        BoardCardModel model = s.model(spec, 12);
        QCOMPARE(model.title, u"Exportar a CSV"_s);
        QCOMPARE(model.code, u"S-3"_s);
        // The checklist, the question and the pull request; no Figma frame cites the page.
        QCOMPARE(model.badgeRow.size(), 3);
        // Comments win over the author: the page has both, and "Escrito por Tavorn" appears only
        // when the comments are gone, as checked below.
        QCOMPARE(model.byline, std::optional<QString>(u"2 comentarios de Tavorn"_s));
        QVERIFY(model.bylineIsComments);
        QCOMPARE(model.toolTip, u"Abrir S-3 · arrástrala para cambiarla de estado"_s);
        QVERIFY(model.canBuild);
        QVERIFY(!model.isChange);

        s.comment(spec, 1);
        QCOMPARE(s.model(spec).byline, std::optional<QString>(u"1 comentario de Tavorn"_s));
        s.comment(spec, 0);
        model = s.model(spec);
        QCOMPARE(model.byline, std::optional<QString>(u"Escrito por Tavorn"_s));
        QVERIFY(!model.bylineIsComments);

        // The bare case: a title of white space gets the placeholder, no number means no code in
        // the tooltip, and with neither comments nor author there is no byline. The marker at the
        // start of the content makes it a change, and the launched status rules out building.
        const LocalPage blank = s.addSpec(u" \t "_s, WorkshopState::changeMarker + u"\nPon el botón en verde."_s,
                                          std::nullopt, PageStatus::launched);
        model = s.model(blank);
        QCOMPARE(model.title, u"Sin título"_s);
        QVERIFY(model.isChange);
        QVERIFY(!model.byline);
        QVERIFY(model.badgeRow.isEmpty());
        QCOMPARE(model.toolTip, u"Abrir la spec · arrástrala para cambiarla de estado"_s);
        QVERIFY(!model.canBuild);
    }

    void theHammerShowsOnHoverUnlessLaunched()
    {
        CardState s;
        BoardCard card(s.f.state, s.model(s.addSpec(u"Login"_s)));
        card.resize(260, card.heightForWidth(260));
        card.show();
        QVERIFY(!card.buildButton()->isVisible());
        // Sent straight to the card, so hovering does not depend on where the real pointer is. The
        // same event serves the second card too.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(&card, &enter);
        QVERIFY(card.isHovering());
        QVERIFY(card.buildButton()->isVisible());
        // Six points clear of the top and of the right side: QRect's right edge is its last
        // column, so width - 7 leaves the columns width - 6 to width - 1 free.
        QCOMPARE(card.buildButton()->geometry().topRight(), QPoint(card.width() - 7, 6));
        QCOMPARE(menuEntries(card).mid(0, 3), (QStringList{u"Construir con Tavorn"_s, u"—"_s, u"Tipo"_s}));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&card, &leave);
        QVERIFY(!card.buildButton()->isVisible());

        // A launched spec can be hovered like any other, but offers no building: the hammer stays
        // hidden, and the menu loses both that entry and the separator after it, so it begins with
        // "Tipo".
        BoardCard launched(s.f.state, s.model(s.addSpec(u"Hecho"_s, {}, 4, PageStatus::launched)));
        launched.show();
        QApplication::sendEvent(&launched, &enter);
        QVERIFY(launched.isHovering());
        QVERIFY(!launched.buildButton()->isVisible());
        const QStringList entries = menuEntries(launched);
        QVERIFY(!entries.contains(u"Construir con Tavorn"_s));
        QCOMPARE(entries.first(), u"Tipo"_s);
        QVERIFY(entries.contains(u"Borrar…"_s));
    }

    void aClickOpensTheSpec()
    {
        CardState s;
        const LocalPage spec = s.addSpec(u"Login"_s);
        BoardCard card(s.f.state, s.model(spec));
        card.resize(260, card.heightForWidth(260));
        card.show();
        // Near the bottom left corner, away from the hammer's place at the top right.
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(40, card.height() - 12));
        QTRY_COMPARE(s.f.state.selectedPageID(), std::optional<QUuid>(spec.id));

        // A screen reader meets one button named by the title, which opens it.
        s.f.state.setSelectedPageID(std::nullopt);
        // The selection was cleared just before, so the last check can pass only through the press
        // made here.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&card);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), u"Login"_s);
        // The texts and the hammer inside are not announced on their own; the card speaks for
        // them.
        QCOMPARE(accessible->childCount(), 0);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(s.f.state.selectedPageID(), std::optional<QUuid>(spec.id));
    }

    // The product has no code folder here, so the hammer leads to an error message telling where
    // to choose one.
    void buildingNeedsTheCodeFolder()
    {
        CardState s;
        const LocalPage spec = s.addSpec(u"Exportar a CSV"_s, {}, 7);
        BoardCard card(s.f.state, s.model(spec));
        card.resize(260, card.heightForWidth(260));
        card.show();
        // The hammer is hidden until the card is hovered, and the click is meant for a visible
        // button.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(&card, &enter);
        QTest::mouseClick(card.buildButton(), Qt::LeftButton);
        QTRY_COMPARE(s.f.state.sheets().errorMessage(),
                     std::optional<QString>(u"Para construir, Tavorn necesita la carpeta del proyecto en este "
                                            "ordenador. Elígela en Producción › Conectar servicio."_s));
    }

    void withACodeFolderTheHammerOpensTheWorkshop()
    {
        // Declared before the state and so destroyed after it: the repositories outlast whatever
        // the state still does with them.
        test::GitRepositories repos;
        CardState s;
        repos.makeRemote(u"acme/app"_s);
        const QString clone = repos.home() + u"/code/app"_s;
        // Git refuses to clone into a folder that already holds something.
        QDir(clone).removeRecursively();
        repos.clone(u"acme/app"_s, clone);
        s.f.state.pm().setRepoFolder(clone, s.product.id);
        // Claude Code signed out: the opening turn ends at once.
        s.f.state.ai().setClaudeStatus(ClaudeCode::Status{u"/usr/bin/claude"_s, std::nullopt, false, {}, {}});
        const LocalPage spec = s.addSpec(u"Exportar a CSV"_s, {}, 7);

        BoardCard card(s.f.state, s.model(spec));
        card.resize(260, card.heightForWidth(260));
        card.show();
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(&card, &enter);
        QTest::mouseClick(card.buildButton(), Qt::LeftButton);
        // Starting a workshop works on the repository and ends later, hence the long waits. The
        // workshop is awaited first and its screen second.
        QTRY_VERIFY_WITH_TIMEOUT(s.f.state.workshop().workshop(spec.id).has_value(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(s.f.state.screen(), AppScreen::workshop(spec.id), 30000);
        // Building moves the spec on by itself: it was added in design.
        QCOMPARE(s.f.page(spec.id).status, PageStatus(PageStatus::build));
        QVERIFY(!s.f.state.sheets().errorMessage());
        // Waits until nothing runs any more, so that the state and the repositories are not torn
        // down under a turn or task still going on.
        QTRY_VERIFY_WITH_TIMEOUT(
            !s.f.state.workshop().workshopRunning() && !s.f.state.workshop().workshopTask().has_value(), 30000);
    }

    void aColumnOfCards_data() { test::appearanceRows(); }

    void aColumnOfCards()
    {
        // Made before the state and the widgets, and kept until the picture is saved, so that all
        // of them are built and drawn in the same appearance.
        const test::PictureAppearance appearance;
        CardState s;
        s.f.state.pm().setPmComments({});
        const LocalPage login = s.addSpec(u"Login con Apple"_s,
                                          u"- [x] Botón\n- [x] Sesión\n- [ ] Errores\n## Preguntas abiertas\n- [ ] ¿Y "
                                          "Android?"_s,
                                          3, PageStatus::build, u"Cuenta"_s);
        const LocalPage done
            = s.addSpec(u"Exportar a CSV"_s, u"- [x] Exporta\n- [x] Abre en Excel"_s, 7, PageStatus::build);
        // Title and area hold HTML tags and an ampersand, which must be shown as typed. A label
        // that guessed at rich text would draw them bold and lose the tags.
        const LocalPage markup
            = s.addSpec(u"<b>Negrita</b> & <i>cursiva</i>"_s, {}, std::nullopt, PageStatus::build, u"<b>Área</b>"_s);
        const LocalPage change = s.addSpec(u"Pon el botón de exportar en verde"_s,
                                           WorkshopState::changeMarker + u"\nVerde."_s, 12, PageStatus::build);
        s.comment(done, 2);
        QList<PageSummary> pages{s.summary(login), s.summary(done), s.summary(markup), s.summary(change)};

        QWidget board;
        auto *row = new QHBoxLayout(&board);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(10);
        // The map goes from a spec's code to its pull request: S-3 is the login card, so that one
        // carries #12. The change below it has number 12 as a spec, which has nothing to do with
        // that.
        auto *column = new BoardColumn(s.f.state, PageStatus::build, pages, {{u"S-3"_s, 12}}, 260, std::nullopt, [] {});
        row->addWidget(column);
        row->addWidget(new CollapsedColumn(s.f.state, PageStatus::launched, 1, [] {}), 0, Qt::AlignTop);
        // Both margins, the column, the gap and 44 for the collapsed column: 346 in all, so the
        // row fits without stretching.
        board.resize(16 + 260 + 10 + 44 + 16, 720);
        board.show();
        QCOMPARE(column->cards().size(), 4);
        QCOMPARE(column->card(markup.id)->titleText()->text(), u"<b>Negrita</b> & <i>cursiva</i>"_s);
        QCOMPARE(column->card(login.id)->editedText(), u"hace 3 h"_s);
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        // Hovers one card, so that the picture shows the hammer and the hover fill beside cards at
        // rest.
        QApplication::sendEvent(column->card(login.id), &enter);
        QVERIFY(appearance.save(board, u"board-column"_s));
        // Each control on the board must have a name for screen readers; those without one are
        // listed in the failure.
        QCOMPARE(test::namelessControls(&board), QStringList());
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::BoardCardTest)
#include "tst_boardcard.moc"
