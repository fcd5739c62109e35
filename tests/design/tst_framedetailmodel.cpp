// The frame detail without widgets: zoom steps, fit, pinch and the mapping of
// clicks to frame units; pin numbering and the column's lists; comment mode;
// posting pinned comments, frame comments and replies through the stand-in.
#include "BlockingWait.h"
#include "FigmaServices.h"
#include "StateFixture.h"
#include "TavornTest.h"

#include "design/DesignState.h"
#include "design/FrameCommentsModel.h"
#include "design/FrameDetailModel.h"
#include "design/FrameZoom.h"
#include "services/connections/ConnectionsState.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace tavorn;
using test::blockingWait;
using test::FigmaServices;

namespace {

// The same key names the file in the design state and on the Figma stub. The two must match, or
// posts and lookups would concern a file that one side does not hold.
const QString key = u"AbC123defG"_s;
// The size matters as well as the ID: clicks are accepted only inside 390 × 844 times the zoom,
// and the fixture's loaded file carries this same frame.
const FigmaFrame frame{u"1:2"_s, u"S-7 Pago"_s, 390, 844};

// Builds a root comment on the shared frame. The time is given as hours and minutes, so "10:05"
// becomes 2024-05-01T10:05:00Z, and tests control the creation order through it alone. Without a
// point the comment still belongs to the frame through its node ID but has no offset, which is the
// case that gets no pin.
FigmaComment comment(const QString &id, const QString &time, std::optional<QPointF> point, bool resolved = false)
{
    FigmaComment comment;
    comment.id = id;
    comment.message = u"Comentario "_s + id;
    comment.user.handle = u"luis"_s;
    comment.createdAt = QDateTime::fromString(u"2024-05-01T"_s + time + u":00Z"_s, Qt::ISODate);
    // A resolution date is what marks a comment as resolved; reusing the creation time is enough
    // because the expectations here depend only on whether the date is present.
    if (resolved)
        comment.resolvedAt = comment.createdAt;
    FigmaComment::Meta meta;
    meta.nodeID = frame.id;
    if (point)
        meta.nodeOffset = FigmaComment::Point{point->x(), point->y()};
    comment.clientMeta = meta;
    return comment;
}

// Flattens the column into strings that show order and number together: thread c with pin 3
// becomes "c#3", while a thread without a number stays a bare ID. One list comparison then catches
// a wrong order as well as a wrong number.
QStringList listedIDs(const FrameCommentsModel &model)
{
    QStringList ids;
    for (const DesignState::Thread &thread : model.listed) {
        const std::optional<int> number = model.number(thread.comment.id);
        ids.append(thread.comment.id + (number ? u"#"_s + QString::number(*number) : QString()));
    }
    return ids;
}

// Keeps the model's own pin order, so comparing the result also checks that the pins run from
// oldest to newest.
QStringList pinIDs(const FrameCommentsModel &model)
{
    QStringList ids;
    for (const FramePin &pin : model.pins)
        ids.append(pin.comment.id);
    return ids;
}

// A signed-in state with the file loaded and Figma on loopback.
struct Posting
{
    test::StateFixture f;
    FigmaServices figma;

    // The endpoints are pointed at the stub before any test can post. The file and comments are
    // then put straight into the design state, so tests start from a loaded file without waiting
    // for a fetch. The seeded comments are not posted to the stub, so what it records as posted
    // comes from the test itself.
    explicit Posting(const QList<FigmaComment> &comments = {})
    {
        figma.figma().setFile(key, FigmaServices::file(2));
        f.state.design().setEndpoints(figma.endpoints());
        f.state.connections().setFigmaToken(FigmaServices::token);
        DesignFileState state;
        FigmaFile file;
        file.key = key;
        file.version = u"987"_s;
        file.pages = {FigmaPage{u"0:1"_s, u"Página 1"_s, {frame}}};
        state.file = file;
        state.comments = comments;
        f.state.design().setDesign({{key, state}});
    }

    // Needs at least one recorded post, since taking the last element of an empty list is not
    // allowed. Call it only after the send has been waited for.
    QJsonObject lastPosted() { return figma.figma().posted(key).last().toObject(); }
};

} // namespace

// Qt Test finds the private slots through the meta-object and feeds each one the rows of the slot
// with the same name plus "_data". Every test builds its own state and model, so none depends on
// what another left behind.
class FrameDetailModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zoomStepsStopAtTheLimits_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("steps"); // positive zooms in, negative out
        QTest::addColumn<QString>("shown");
        // A step multiplies or divides by 1.25. Four steps in give 1.25⁴ = 2.4414, shown as 244 %,
        // and three out give 1 / 1.25³ = 0.512, shown as 51 %.
        QTest::newRow("four steps in from 100 %") << 1.0 << 4 << u"244 %"_s;
        QTest::newRow("one in") << 1.0 << 1 << u"125 %"_s;
        QTest::newRow("three out") << 1.0 << -3 << u"51 %"_s;
        // A step that would overshoot is cut to the limit instead of being refused: 7 × 1.25 =
        // 8.75 becomes 8, and below, 0.06 / 1.25 = 0.048 becomes 0.05.
        QTest::newRow("700 % lands on 800 %") << 7.0 << 1 << u"800 %"_s;
        QTest::newRow("800 % stays") << 8.0 << 1 << u"800 %"_s;
        QTest::newRow("5 % stays") << 0.05 << -1 << u"5 %"_s;
        QTest::newRow("6 % lands on 5 %") << 0.06 << -1 << u"5 %"_s;
    }
    void zoomStepsStopAtTheLimits()
    {
        QFETCH(double, start);
        QFETCH(int, steps);
        QFETCH(QString, shown);
        test::StateFixture f;
        FrameDetailModel model(f.state, key, frame);
        model.setZoom(start);
        for (int i = 0; i < std::abs(steps); ++i)
            steps > 0 ? model.zoomIn() : model.zoomOut();
        // The text is compared because the steps leave fractions that the percentage rounds away;
        // the range check beside it uses the raw zoom, where rounding could hide an overshoot.
        QCOMPARE(FrameZoom::percentText(model.zoom()), shown);
        QVERIFY(model.zoom() >= 0.05 && model.zoom() <= 8);
        model.actualSize();
        QCOMPARE(model.zoom(), 1.0);
    }

    void fitShowsTheWholeFrame_data()
    {
        QTest::addColumn<QSizeF>("frameSize");
        QTest::addColumn<QSizeF>("viewport");
        QTest::addColumn<QString>("shown"); // empty: the zoom is left alone
        // The expected values follow from taking 48 points off each viewport side and using the
        // smaller ratio. Here 800 / 2000 = 0.4 beats 600 / 1000 = 0.6; in the next row 952 / 1440
        // = 0.661 beats 652 / 900 = 0.724.
        QTest::newRow("2000×1000 in 848×648") << QSizeF(2000, 1000) << QSizeF(848, 648) << u"40 %"_s;
        QTest::newRow("1440×900 in 1000×700") << QSizeF(1440, 900) << QSizeF(1000, 700) << u"66 %"_s;
        // Fitting has a lower ceiling than zooming by hand. The room would allow 552 / 100 = 5.52,
        // but the fit stops at 2, while the zoom buttons go on to 8.
        QTest::newRow("small frame stops at 200 %") << QSizeF(100, 100) << QSizeF(800, 600) << u"200 %"_s;
        QTest::newRow("huge frame stops at 5 %") << QSizeF(100000, 100000) << QSizeF(800, 600) << u"5 %"_s;
        // A canvas this narrow or low gives no fit at all, even though 12 points would remain
        // after the margin. A frame without width gives none either, as there is nothing to divide
        // by.
        QTest::newRow("60-point-wide canvas") << QSizeF(100, 100) << QSizeF(60, 600) << QString();
        QTest::newRow("60-point-high canvas") << QSizeF(100, 100) << QSizeF(600, 60) << QString();
        QTest::newRow("frame without width") << QSizeF(0, 100) << QSizeF(800, 600) << QString();
    }
    void fitShowsTheWholeFrame()
    {
        QFETCH(QSizeF, frameSize);
        QFETCH(QSizeF, viewport);
        QFETCH(QString, shown);
        const std::optional<double> zoom = FrameZoom::fitted(frameSize, viewport);
        QCOMPARE(zoom ? FrameZoom::percentText(*zoom) : QString(), shown);

        // The first viewport fits once (or spends the fit); later sizes only
        // update the viewport.
        test::StateFixture f;
        FrameDetailModel model(f.state, key, FigmaFrame{frame.id, frame.name, frameSize.width(), frameSize.height()});
        // Moves the zoom off 100 % first, so that the rows without a fit can show that the zoom
        // really was left alone: they must still read 125 %.
        model.zoomIn();
        model.setViewport(viewport);
        // Holds even when no fit was possible. The first viewport uses up the one automatic fit
        // either way, so a later resize cannot override a zoom the user has chosen.
        QVERIFY(model.fitted());
        QCOMPARE(FrameZoom::percentText(model.zoom()), shown.isEmpty() ? u"125 %"_s : shown);
        const double afterFit = model.zoom();
        // Big enough to give another result if the model fitted again: the 2000 × 1000 frame would
        // go from 40 % to about 148 %.
        model.setViewport(QSizeF(3000, 3000));
        QCOMPARE(model.zoom(), afterFit);
        QCOMPARE(model.viewport(), QSizeF(3000, 3000));
        // The display width counts a frame side as at least 1 unit, so the frame without width is
        // still 1.25 points wide at 125 %.
        QCOMPARE(model.displaySize().width(), std::max(frameSize.width(), 1.0) * afterFit);
    }

    void pinchScalesTheZoomItStartedFrom()
    {
        test::StateFixture f;
        FrameDetailModel model(f.state, key, frame);
        QSignalSpy zooms(&model, &FrameDetailModel::zoomChanged);
        model.setZoom(2);
        // The scale is relative to the start of the gesture, not to the previous step. From a zoom
        // of 2, a scale of 1.5 gives 3 and then 2.0 gives 4; multiplying step by step would give
        // 6.
        model.pinchChanged(1.5);
        QCOMPARE(model.zoom(), 3.0);
        model.pinchChanged(2.0);
        QCOMPARE(model.zoom(), 4.0);
        QCOMPARE(model.pinchStart(), 2.0);
        // 2 × 9 = 18 is cut to 8, but the starting zoom stays 2, so the following 0.5 gives 1 and
        // not 4.
        model.pinchChanged(9.0);
        QCOMPARE(model.zoom(), 8.0);
        model.pinchChanged(0.5);
        model.pinchEnded();
        QVERIFY(!model.pinchStart());
        // A new pinch measures its first step from 1 again.
        model.pinchChanged(1.005);
        QCOMPARE(model.zoom(), 1.0);
        QVERIFY(!model.pinchStart());
        // The next pinch continues from where the last one ended.
        model.pinchChanged(0.001);
        QCOMPARE(model.zoom(), 0.05);
        // Buttons animate, the pinch follows the fingers.
        QCOMPARE(zooms.size(), 6);
        QCOMPARE(zooms[0][0].toBool(), true);
        QCOMPARE(zooms[1][0].toBool(), false);
    }

    // Steps are compared with the last scale that was applied, not the last one received, and the
    // difference is absolute. After 1.5, a step to 1.505 is held back, but 1.51 is 0.01 away from
    // 1.5 and counts, giving 2 × 1.51 = 3.02. Comparing with the last one received would lose slow
    // pinches entirely.
    void pinchStepsUnderOnePercentWait_data()
    {
        QTest::addColumn<QList<double>>("steps");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("changes");
        QTest::newRow("too small to begin") << QList<double>{1.005} << 2.0 << 0;
        QTest::newRow("begins at one per cent") << QList<double>{1.005, 1.01} << 2.02 << 1;
        QTest::newRow("a small step after a change") << QList<double>{1.5, 1.505} << 3.0 << 1;
        QTest::newRow("small steps add up") << QList<double>{1.5, 1.505, 1.51} << 3.02 << 2;
        QTest::newRow("a small step back") << QList<double>{1.5, 1.495} << 3.0 << 1;
        QTest::newRow("a large step back") << QList<double>{1.5, 1.25} << 2.5 << 2;
    }

    void pinchStepsUnderOnePercentWait()
    {
        QFETCH(QList<double>, steps);
        QFETCH(double, zoom);
        QFETCH(int, changes);
        test::StateFixture f;
        FrameDetailModel model(f.state, key, frame);
        model.setZoom(2);
        // Created after setZoom so that its signal is not counted and the expected changes are
        // those of the pinch alone.
        QSignalSpy zooms(&model, &FrameDetailModel::zoomChanged);
        for (double step : steps)
            model.pinchChanged(step);
        QCOMPARE(model.zoom(), zoom);
        QCOMPARE(zooms.size(), changes);
    }

    void clicksMapToFrameUnits()
    {
        test::StateFixture f;
        FrameDetailModel model(f.state, key, frame);
        model.setZoom(2);
        model.clickPicture(QPointF(301, 151));
        QVERIFY2(!model.pending(), "a click outside comment mode places nothing");

        model.toggleCommenting();
        model.clickPicture(QPointF(301, 151));
        // Picture points are divided by the zoom: 301 / 2 = 150.5 and 151 / 2 = 75.5. The pending
        // point keeps its fraction; rounding to whole units, with halves going up, happens only in
        // the point to be sent.
        QCOMPARE(*model.pending(), QPointF(150.5, 75.5));
        QCOMPARE(FrameZoom::sentPoint(*model.pending()), QPointF(151, 76));
        QCOMPARE(FrameZoom::sentPoint(QPointF(100.5, 60.4)), QPointF(101, 60));

        model.setZoom(1.5);
        model.clickPicture(QPointF(150, 90));
        QCOMPARE(*model.pending(), QPointF(100, 60));
        // Both origins scale the frame point by the zoom, then shift it. At zoom 3, (100, 60)
        // becomes (300, 180); the pin is raised 24 points to y = 156, and the composer sits 30
        // points to its right at the same height.
        QCOMPARE(FrameZoom::pinOrigin(*model.pending(), 3), QPointF(300, 156));
        QCOMPARE(FrameZoom::composerOrigin(*model.pending(), 3), QPointF(330, 156));

        // Outside the picture (390 × 844 at 150 %) nothing moves.
        model.clickPicture(QPointF(-1, 10));
        // At 150 % the picture measures 585 × 1266, so 586 and 1267 miss by a single point. Such
        // clicks are ignored and leave the point chosen earlier in place.
        model.clickPicture(QPointF(586, 10));
        model.clickPicture(QPointF(10, 1267));
        QCOMPARE(*model.pending(), QPointF(100, 60));
    }

    void commentModeOwnsThePendingPoint()
    {
        test::StateFixture f;
        FrameDetailModel model(f.state, key, frame);
        QSignalSpy changes(&model, &FrameDetailModel::changed);
        // Outside comment mode Escape has nothing to undo, so it must not announce a change.
        model.escape();
        QCOMPARE(changes.size(), 0);

        model.toggleCommenting();
        model.clickPicture(QPointF(10, 10));
        model.setPinMessage(u"Más aire"_s);
        // Cancelling drops only the point: the mode stays on for another click, and the text
        // survives until a new point is placed.
        model.cancelPin();
        QVERIFY(model.commenting());
        QVERIFY(!model.pending());
        QCOMPARE(model.pinMessage(), u"Más aire"_s);

        model.clickPicture(QPointF(20, 20));
        QCOMPARE(model.pinMessage(), QString());
        model.setPinMessage(u"Otro"_s);
        // Escape goes further than cancelling and leaves comment mode too, but it also keeps the
        // typed text. Switching the mode off by its toggle drops the point in the same way.
        model.escape();
        QVERIFY(!model.commenting());
        QVERIFY(!model.pending());
        QCOMPARE(model.pinMessage(), u"Otro"_s);

        model.toggleCommenting();
        model.clickPicture(QPointF(20, 20));
        model.toggleCommenting();
        QVERIFY(!model.pending());
    }

    void pinsAreNumberedByCreation_data()
    {
        QTest::addColumn<QList<FigmaComment>>("threads"); // newest first
        QTest::addColumn<bool>("showResolved");
        QTest::addColumn<QStringList>("pins");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<bool>("empty");
        // All pinned comments share one point, so position cannot influence their numbers; only
        // the creation times differ.
        const QPointF p(10, 20);
        const FigmaComment a = comment(u"a"_s, u"10:00"_s, p), b = comment(u"b"_s, u"10:05"_s, p),
                           c = comment(u"c"_s, u"10:10"_s, p), r = comment(u"r"_s, u"10:02"_s, p, true),
                           loose = comment(u"loose"_s, u"10:07"_s, std::nullopt);
        QTest::newRow("three pins") << QList{c, b, a} << false << QStringList{u"a"_s, u"b"_s, u"c"_s}
                                    << QStringList{u"c#3"_s, u"b#2"_s, u"a#1"_s} << false << false;
        QTest::newRow("resolved hidden") << QList{c, b, r, a} << false << QStringList{u"a"_s, u"b"_s, u"c"_s}
                                         << QStringList{u"c#3"_s, u"b#2"_s, u"a#1"_s} << true << false;
        // Numbers cover the visible pins only. Showing r from 10:02 puts it second and moves b and
        // c up to 3 and 4. In the column, open threads come first, newest on top, and the resolved
        // one goes last whatever its time.
        QTest::newRow("resolved shown renumbers")
            << QList{c, b, r, a} << true << QStringList{u"a"_s, u"r"_s, u"b"_s, u"c"_s}
            << QStringList{u"c#4"_s, u"b#3"_s, u"a#1"_s, u"r#2"_s} << true << false;
        // The loose comment from 10:07 takes its place in the column by time but uses up no
        // number, so b remains 2.
        QTest::newRow("a comment without a point has no number")
            << QList{loose, b, a} << false << QStringList{u"a"_s, u"b"_s} << QStringList{u"loose"_s, u"b#2"_s, u"a#1"_s}
            << false << false;
        // The toggle depends on resolved threads existing, not on their being shown; otherwise
        // there would be no way to bring them back. The empty text depends on what is listed, so
        // both appear together here.
        QTest::newRow("only resolved, hidden") << QList{r} << false << QStringList{} << QStringList{} << true << true;
        QTest::newRow("only resolved, shown")
            << QList{r} << true << QStringList{u"r"_s} << QStringList{u"r#1"_s} << true << false;
        QTest::newRow("none") << QList<FigmaComment>{} << false << QStringList{} << QStringList{} << false << true;
    }
    void pinsAreNumberedByCreation()
    {
        QFETCH(QList<FigmaComment>, threads);
        QFETCH(bool, showResolved);
        QList<DesignState::Thread> list;
        for (const FigmaComment &root : threads)
            list.append({root, {}});
        const FrameCommentsModel model = FrameCommentsModel::of(list, showResolved);
        QTEST(pinIDs(model), "pins");
        QTEST(listedIDs(model), "listed");
        QTEST(model.showsResolvedToggle, "toggle");
        QFETCH(bool, empty);
        QCOMPARE(model.emptyText.has_value(), empty);
        if (empty) {
            QCOMPARE(*model.emptyText,
                     u"Sin comentarios en este marco. Usa «Comentar aquí» para elegir un punto, o escribe abajo."_s);
        }
    }

    void aPinnedCommentReachesFigmaAsPinOne()
    {
        Posting p;
        FrameDetailModel model(p.f.state, key, frame);
        model.setZoom(2);
        model.toggleCommenting();
        model.clickPicture(QPointF(301, 151));
        QVERIFY(!model.canSendPin());
        // Spaces and line breaks alone do not count as a message.
        model.setPinMessage(u" \n "_s);
        QVERIFY(!model.canSendPin());
        model.setPinMessage(u"Botón más grande"_s);
        QVERIFY(model.canSendPin());

        auto sent = model.sendPin();
        // Sending is already flagged when sendPin returns, before any reply, and it blocks both
        // the pin and the column composer. That is what stops a second press from posting twice.
        QVERIFY(model.sending());
        QVERIFY(!model.canSend() && !model.canSendPin());
        blockingWait(std::move(sent));

        const QJsonObject meta = p.lastPosted().value(u"client_meta"_s).toObject();
        QCOMPARE(meta.value(u"node_id"_s).toString(), frame.id);
        // The click at (301, 151) with zoom 2 is (150.5, 75.5) in frame units and goes out rounded
        // as (151, 76). The pin shown afterwards uses the rounded point, too.
        QCOMPARE(meta.value(u"node_offset"_s).toObject(), (QJsonObject{{u"x"_s, 151}, {u"y"_s, 76}}));
        QVERIFY(!model.sending() && !model.commenting() && !model.pending());
        QCOMPARE(model.pinMessage(), QString());
        const FrameCommentsModel shown = model.comments();
        QCOMPARE(shown.pins.size(), 1);
        QCOMPARE(shown.pins.first().comment.message, u"Botón más grande"_s);
        QCOMPARE(shown.pins.first().point, QPointF(151, 76));
        QCOMPARE(shown.number(shown.pins.first().comment.id), 1);
    }

    void theComposerCommentsOnTheFrameOrReplies()
    {
        const FigmaComment root = comment(u"root"_s, u"10:00"_s, QPointF(5, 5));
        Posting p({root});
        FrameDetailModel model(p.f.state, key, frame);
        model.setMessage(u"  "_s);
        QVERIFY(!model.canSend());
        // Sending blank text still returns something that can be waited for, but no request is
        // made.
        blockingWait(model.send());
        QCOMPARE(p.figma.figma().posted(key).size(), 0);

        model.setMessage(u"Para todo el marco"_s);
        blockingWait(model.send());
        // A comment on the whole frame is posted with the fixed offset (16, 16). It therefore has
        // a point and counts as a pin, which makes two with the seeded root.
        QCOMPARE(p.lastPosted().value(u"client_meta"_s).toObject().value(u"node_offset"_s).toObject(),
                 (QJsonObject{{u"x"_s, 16}, {u"y"_s, 16}}));
        QCOMPARE(model.message(), QString());
        QCOMPARE(model.comments().pins.size(), 2);

        model.reply(root);
        model.setMessage(u"De acuerdo"_s);
        blockingWait(model.send());
        // A reply names its parent and joins that thread, so the pin count stays at two. The root
        // is the oldest thread and hence last in the column.
        QCOMPARE(p.lastPosted().value(u"parent_id"_s).toString(), u"root"_s);
        QVERIFY(!model.replyTo());
        const FrameCommentsModel shown = model.comments();
        QCOMPARE(shown.pins.size(), 2);
        QCOMPARE(shown.listed.last().replies.size(), 1);
    }

    void aFailedPostKeepsWhatWasTyped()
    {
        const FigmaComment root = comment(u"root"_s, u"10:00"_s, QPointF(5, 5));
        Posting p({root});
        FrameDetailModel model(p.f.state, key, frame);
        model.toggleCommenting();
        model.clickPicture(QPointF(40, 50));
        model.setPinMessage(u"Aquí"_s);
        // With the stubs stopped the request cannot connect. Mode, point and text must all survive
        // the failure, so that the user can simply send again.
        p.figma.stubs.stop();
        blockingWait(model.sendPin());
        QCOMPARE(model.error(), u"Comentar necesita conexión a internet."_s);
        QVERIFY(model.commenting());
        QCOMPARE(*model.pending(), QPointF(40, 50));
        QCOMPARE(model.pinMessage(), u"Aquí"_s);
        QVERIFY(!model.sending());

        model.reply(root);
        model.setMessage(u"Respuesta"_s);
        auto sent = model.send();
        QVERIFY2(!model.error(), "a new attempt clears the error first");
        blockingWait(std::move(sent));
        QCOMPARE(model.error(), u"Comentar necesita conexión a internet."_s);
        QCOMPARE(model.message(), u"Respuesta"_s);
        // The thread being answered is kept as well; without it a retry would turn the reply into
        // a separate comment on the frame.
        QCOMPARE(model.replyTo()->id, u"root"_s);
    }

    void leavingDuringAPostStillAddsTheComment()
    {
        Posting p;
        // Held by pointer so that the model can be destroyed while its request is still under way.
        auto model = std::make_unique<FrameDetailModel>(p.f.state, key, frame);
        model->setMessage(u"Sigue"_s);
        p.figma.stubs.hold(servicestubs::FigmaStub::serviceName, u"POST /v1/files/"_s + key + u"/comments"_s);
        auto sent = model->send();
        // Waits until the request has reached the stub; destroying the model earlier would test a
        // post that had not yet left. The result must then arrive in the design state, which
        // outlives the model.
        QTRY_COMPARE(p.figma.stubs.heldCount(), 1);
        model.reset();
        p.figma.stubs.release();
        blockingWait(std::move(sent));
        QCOMPARE(p.f.state.design().threads(key, frame.id).size(), 1);
    }

    void selectingAThreadSignalsOnce()
    {
        test::StateFixture f;
        FrameDetailModel model(f.state, key, frame);
        QSignalSpy selected(&model, &FrameDetailModel::highlightedChanged);
        model.select(u"a"_s);
        // Selecting the thread that is already highlighted is silent, so three calls give two
        // signals.
        model.select(u"a"_s);
        model.select(u"b"_s);
        QCOMPARE(selected.size(), 2);
        QCOMPARE(model.highlighted(), u"b"_s);

        f.state.setDesignFrame(frame.id);
        model.back();
        QVERIFY(!f.state.designFrame());
    }
};

TAVORN_TEST_MAIN(FrameDetailModelTest)
#include "tst_framedetailmodel.moc"
