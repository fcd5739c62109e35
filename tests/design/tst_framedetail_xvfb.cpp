// A frame shown large as a person uses it: the zoom keys, Ctrl+wheel and the
// touchpad's pinch on the real widgets, the first fit, comment mode with
// Escape, and a new user's first pinned comment: a frame of a file loaded
// from tavorn-services, a click on the picture, a text and Ctrl+Return; the
// comment is in the stand-in and shows as pin 1 and as a thread. Pictures in
// both appearances. Registered twice: under Xvfb and offscreen.
#include "BlockingWait.h"
#include "FigmaServices.h"
#include "PaintWait.h"
#include "StateFixture.h"
#include "TavornTest.h"
#include "WindowClicks.h"
#include "WindowKeys.h"

#include "AppearancePictures.h"
#include "design/DesignFileView.h"
#include "design/DesignImage.h"
#include "design/DesignState.h"
#include "design/FrameCanvas.h"
#include "design/FrameCommentsColumn.h"
#include "design/FrameComposer.h"
#include "design/FrameDetail.h"
#include "design/FrameDetailModel.h"
#include "design/FramePinComposer.h"
#include "design/FrameZoom.h"
#include "design/PinView.h"
#include "design/ThreadView.h"
#include "services/connections/ConnectionsState.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/StyledButton.h"
#include "ui/style/ThemeApplier.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

namespace {

// Serves both to place the file in the stub and to ask it later which comments were posted to that
// file.
const QString key = u"AbC123defG"_s;

// A signed-in person with one linked file read from the stand-in, its frame
// 1:1 (2000 × 1000) shown large in a window.
struct FrameSession
{
    // The order counts: the stub gets the file and the state its endpoints and login before
    // loading, and the view is made once the file and its image are there. Failures end in qFatal
    // because QVERIFY would merely return from the constructor and let the test go on with a null
    // detail.
    explicit FrameSession(const QJsonArray &comments = {})
    {
        // Without this, files and images cached by an earlier test could be used instead of what
        // this session's stub serves.
        QDir(DesignState::cacheRoot()).removeRecursively();
        QJsonObject file = FigmaServices::fileWith(QJsonArray{FigmaServices::node(
            u"0:1"_s, u"CANVAS"_s, QJsonArray{FigmaServices::frame(u"1:1"_s, u"S-7 Pago con tarjeta"_s, 2000, 1000)},
            u"App"_s)});
        file.insert(u"comments"_s, comments);
        figma.figma().setFile(key, file);
        // Has to come before loadDesign(), or the requests would not go to this session's stub.
        f.state.design().setEndpoints(figma.endpoints());
        f.state.connections().setFigmaToken(FigmaServices::token);
        // Token and login are set directly, skipping the connection step. The same name shows up
        // later in a pin's tooltip, "ana: Botón".
        f.state.connections().setFigmaLogin(u"ana"_s);
        blockingWait(f.state.design().loadDesign(key, true));
        // value() gives a default state for an unknown key, so the check below looks for the file
        // and for the frame's image.
        const DesignFileState loaded = f.state.design().design().value(key);
        if (!loaded.file || !loaded.images.contains(u"1:1"_s))
            qFatal("the file did not load from the stand-in");
        f.state.setDesignFrame(u"1:1"_s);

        // The file's screen shows the chosen frame large.
        screen = std::make_unique<DesignFileView>(f.state, key);
        screen->resize(1180, 760);
        screen->show();
        // Focus checks and typed keys need an active window, and a display without a window
        // manager may not activate one by itself.
        QApplication::setActiveWindow(screen.get());
        if (!QTest::qWaitForWindowExposed(screen.get()))
            qFatal("the file's screen was never shown");
        // The condition also stores the pointer it finds. The accessors below dereference detail,
        // so none of them may be used before this has succeeded.
        if (!QTest::qWaitFor([this] { return (detail = screen->findChild<FrameDetail *>()) != nullptr; }))
            qFatal("the file's screen does not show the frame");
    }

    // detail is looked up once and belongs to the view, so these accessors must not be used after
    // the frame has been left with the back button.
    FrameDetailModel &model() const { return detail->model(); }
    FrameCanvas *canvas() const { return detail->canvas(); }
    QString percent() const { return detail->findChild<StyledButton *>(u"percent"_s)->text(); }

    // Ctrl is the default because the zoom keys need it; Escape is sent with no modifier. The
    // parameter hides the file's key constant.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) const { pressKey(key, modifiers); }

    // Waits for an eased zoom to come to rest.
    [[nodiscard]] bool settled() const
    {
        // Both conditions are needed: before an animation has started isAnimating() is false too,
        // and then the shown zoom still differs from the model's. The comparison is exact, so the
        // easing must end precisely on the model's value.
        return QTest::qWaitFor([this] { return !canvas()->isAnimating() && canvas()->shownZoom() == model().zoom(); });
    }

    // For a zoom the value is the change relative to the present size, so 0.5 means 1.5 times;
    // begin and end carry none. The event goes straight to the viewport and is handled before
    // sendEvent() returns, so the zoom can be checked on the next line.
    void gesture(Qt::NativeGestureType type, double value = 0) const
    {
        QWidget *viewport = canvas()->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at, viewport->mapToGlobal(at),
                                  value, QPointF());
        QApplication::sendEvent(viewport, &event);
    }

    // Qt counts a wheel notch as 120, in eighths of a degree. Several notches travel in one event,
    // and negative ones zoom out.
    void ctrlWheel(int notches) const
    {
        QWidget *viewport = canvas()->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }

    QImage shown() const
    {
        // Takes what the display really shows. Where the platform gives nothing, or an image not
        // matching the window in device pixels, the widget is rendered instead. RGB32 drops the
        // alpha channel, so colours compare by their visible part.
        QImage image = screen->screen()->grabWindow(screen->winId()).toImage();
        if (image.isNull() || image.size() != screen->size() * screen->devicePixelRatio())
            image = screen->grab().toImage();
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // Members are destroyed from last to first, so the view goes before the state and the stub
    // that it works with. detail is not owned here; it is a child of the view.
    StateFixture f;
    FigmaServices figma;
    ThemeApplier theme;
    std::unique_ptr<DesignFileView> screen;
    FrameDetail *detail = nullptr;
};

} // namespace

// Each test starts a fresh FrameSession and waits for the first fit, since a fit arriving later
// would replace a zoom the test had set. What a key or click changes in the model is mostly
// checked at once, while widgets that follow the model, eased zooms and answers from the stub are
// polled.
class FrameDetailSessionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theFrameFitsOnceAndTheKeysZoom()
    {
        FrameSession s;
        QTRY_VERIFY(s.model().fitted());
        // The first fit uses the canvas as laid out in the window.
        const QSizeF canvas(s.canvas()->size());
        // A canvas not yet laid out would be far smaller than this in a window of 1180 × 760, and
        // the fit below would then be compared with a meaningless size.
        QVERIFY2(canvas.width() > 600 && canvas.height() > 500,
                 qPrintable(u"%1×%2"_s.arg(canvas.width()).arg(canvas.height())));
        QCOMPARE(s.model().zoom(), *FrameZoom::fitted(s.model().frameSize(), canvas));
        QVERIFY(s.settled());
        // Sizes are rounded up, so that a fraction of a pixel at the edge is still covered.
        QCOMPARE(s.canvas()->pictureLayer()->size(),
                 (QSize(int(std::ceil(2000 * s.model().zoom())), int(std::ceil(1000 * s.model().zoom())))));

        // A click on the percentage sets the zoom to 100 %, which gives the steps below a known
        // start.
        QVERIFY(clickAt(s.detail->findChild<StyledButton *>(u"percent"_s)));
        QCOMPARE(s.percent(), u"100 %"_s);
        for (int i = 0; i < 4; ++i)
            s.press(Qt::Key_Plus);
        // Each step multiplies by 1.25: four make 2.4414, shown as 244 %, and a fifth makes
        // 3.0518, shown as 305 %.
        QCOMPARE(s.percent(), u"244 %"_s);
        // The equals key zooms in as well, since on many keyboards plus is that key with Shift.
        s.press(Qt::Key_Equal);
        QCOMPARE(s.percent(), u"305 %"_s);
        s.press(Qt::Key_Minus);
        QCOMPARE(s.percent(), u"244 %"_s);
        QVERIFY(s.settled());
        // The picture follows the exact zoom and not the rounded label: 2000 × 2.44140625 is
        // 4882.8, so 4883 pixels, where 244 % would give 4880.
        QCOMPARE(s.canvas()->pictureLayer()->width(), int(std::ceil(2000 * 1.25 * 1.25 * 1.25 * 1.25)));
        // A later resize keeps the zoom; Ctrl+0 fits to the new size.
        s.screen->resize(1000, 700);
        // The model has to know the new canvas size before Ctrl+0, whose result is compared with a
        // fit to that size.
        QTRY_COMPARE(s.model().viewport(), QSizeF(s.canvas()->size()));
        QCOMPARE(s.percent(), u"244 %"_s);
        s.press(Qt::Key_0);
        QCOMPARE(s.model().zoom(), *FrameZoom::fitted(s.model().frameSize(), QSizeF(s.canvas()->size())));
        QVERIFY(s.settled());
        QCOMPARE(s.detail->findChild<StyledButton *>(u"zoomIn"_s)->toolTip().contains(u"Ctrl++"_s), true);
    }

    void pinchAndCtrlWheelZoomFromWhereTheyStart()
    {
        FrameSession s;
        QTRY_VERIFY(s.model().fitted());
        s.model().setZoom(2);
        s.gesture(Qt::BeginNativeGesture);
        s.gesture(Qt::ZoomNativeGesture, 0.5);
        // Steps within a pinch multiply: 2 × 1.5 is 3, and the next, a third more, makes 4.
        QCOMPARE(s.model().zoom(), 3.0);
        s.gesture(Qt::ZoomNativeGesture, 1.0 / 3.0);
        QCOMPARE(s.model().zoom(), 4.0);
        QCOMPARE(s.canvas()->shownZoom(), 4.0); // at once, not eased
        // Steps under 1 % wait, and add up until they count.
        s.gesture(Qt::ZoomNativeGesture, 0.004);
        // The factor since the pinch began goes from 2 to 2.008, a change of less than 0.01, so
        // the zoom stays.
        QCOMPARE(s.model().zoom(), 4.0);
        s.gesture(Qt::ZoomNativeGesture, 0.004);
        // Now the factor is 2.016, more than 0.01 from the 2 last applied. The step held back is
        // included, so a slow pinch loses nothing. Measured against the present zoom of 4, both
        // steps together would be only 0.8 %.
        QCOMPARE(s.model().zoom(), 2 * 2 * 1.004 * 1.004);
        s.gesture(Qt::EndNativeGesture);
        // The start is forgotten at the end, so that the next pinch begins from the zoom it then
        // finds.
        QVERIFY(!s.model().pinchStart());

        s.model().setZoom(1);
        s.ctrlWheel(1);
        QCOMPARE(s.percent(), u"125 %"_s);
        s.ctrlWheel(-2);
        // From 1.25, two notches out divide by 1.25 twice, which gives 0.8.
        QCOMPARE(s.percent(), u"80 %"_s);
    }

    void theCanvasCutsThePictureAtItsRoundedCorners()
    {
        FrameSession s;
        QTRY_VERIFY(s.model().fitted());
        // The picture covers the whole canvas.
        s.model().setZoom(2);
        QVERIFY(s.settled());
        // At zoom 2 the picture is 4000 × 2000. Scrolling away from its edges puts it under all
        // four corners of the canvas, so only the rounding can uncover what lies behind.
        s.canvas()->horizontalScrollBar()->setValue(1500);
        s.canvas()->verticalScrollBar()->setValue(500);
        // The image arrives later than the layout, and a capture before that would lack the
        // picture's colour.
        QTRY_VERIFY(!s.canvas()->picture()->image().isNull());
        QVERIFY(waitForPaint(s.screen.get()));
        const QImage shown = s.shown();
        // The platform is part of the name because the test runs on two of them, and the second
        // run would otherwise overwrite the first one's image.
        QVERIFY(shown.save(outputDir() + u"/framedetail-corner-"_s + QGuiApplication::platformName() + u".png"_s));
        QWidget *viewport = s.canvas()->viewport();
        const auto at = [&](int x, int y) {
            // Widget positions are logical and the image is in device pixels, so the point is
            // mapped to the window and then scaled.
            return shown.pixelColor(viewport->mapTo(s.screen.get(), QPoint(x, y)) * shown.devicePixelRatio());
        };
        const QColor picture(0x3366cc);
        // The surrounding colour is sampled 4 pixels left of the canvas rather than written down,
        // so the test does not depend on the theme.
        const QColor outside = shown.pixelColor(viewport->mapTo(s.screen.get(), QPoint(-4, viewport->height() / 2))
                                                * shown.devicePixelRatio());
        // If the two colours were equal, the corner checks below would prove nothing.
        QVERIFY(outside != picture);
        // Ten pixels in from both edges already lies inside the curve, while the points at the
        // very corner must show the surroundings.
        QCOMPARE(at(10, 10), picture);
        QCOMPARE(at(10, viewport->height() - 10), picture);
        QCOMPARE(at(0, 0), outside);
        QCOMPARE(at(1, viewport->height() - 2), outside);
    }

    void escapeLeavesCommentMode()
    {
        FrameSession s;
        QTRY_VERIFY(s.model().fitted());
        QVERIFY(clickAt(s.detail->findChild<QAbstractButton *>(u"commentMode"_s)));
        QVERIFY(s.model().commenting());
        QCOMPARE(s.canvas()->pictureLayer()->cursor().shape(), Qt::CrossCursor);
        QVERIFY(clickAt(s.canvas()->picture(), 1, QPoint(40, 30)));
        QVERIFY(s.model().pending());
        // The pending point is set by the click itself; the composer widget follows it, so it is
        // awaited.
        QTRY_VERIFY(s.canvas()->pinComposer());
        s.press(Qt::Key_Escape, Qt::NoModifier);
        // One Escape drops the point and leaves the mode together, and the composer is gone by the
        // time the key has been handled.
        QVERIFY(!s.model().commenting());
        QVERIFY(!s.model().pending());
        QVERIFY(!s.canvas()->pinComposer());
        QCOMPARE(s.canvas()->pictureLayer()->cursor().shape(), Qt::ArrowCursor);
        // Outside comment mode a click on the picture places nothing.
        QVERIFY(clickAt(s.canvas()->picture(), 1, QPoint(40, 30)));
        QVERIFY(!s.model().pending());
    }

    void aNewUsersFirstPinIsPinOne()
    {
        FrameSession s;
        QTRY_VERIFY(s.model().fitted());
        QVERIFY(s.settled());
        const auto *empty = s.detail->findChild<QLabel *>(u"empty"_s);
        QVERIFY(empty->isVisible());
        // With no comments there is nothing resolved to reveal, so the toggle stays hidden.
        QVERIFY(!s.detail->comments()->resolvedToggle()->isVisible());
        s.model().setZoom(2);
        QVERIFY(s.settled());
        // The point to be clicked must be within the visible part of the canvas. This comes after
        // settled(), because the layer's place and the scroll range change while the zoom is
        // easing.
        s.canvas()->ensureVisible(s.canvas()->pictureLayer()->x() + 301, s.canvas()->pictureLayer()->y() + 151);

        QVERIFY(clickAt(s.detail->findChild<QAbstractButton *>(u"commentMode"_s)));
        QVERIFY(clickAt(s.canvas()->picture(), 1, QPoint(301, 151)));
        // The click is turned into frame units by dividing by the zoom of 2: 301 gives 150.5 and
        // 151 gives 75.5.
        QCOMPARE(*s.model().pending(), QPointF(150.5, 75.5));
        QTRY_VERIFY(s.canvas()->pinComposer());
        auto *field = s.canvas()->pinComposer()->findChild<GrowingTextField *>(u"pinMessage"_s);
        // The composer takes the focus by itself, and typing has to wait for it because the keys
        // are meant for the focused field.
        QTRY_COMPARE(QApplication::focusWidget(), field);
        typeText(u"Botón"_s);
        // Return alone starts a new line; only with Ctrl does it send.
        pressKey(Qt::Key_Return);
        typeText(u"más grande"_s);
        QCOMPARE(s.model().pinMessage(), u"Botón\nmás grande"_s);
        pressKey(Qt::Key_Return, Qt::ControlModifier);
        // The point is kept until the post has succeeded, so its disappearance tells that the stub
        // has the comment.
        QTRY_VERIFY(!s.model().pending());
        QVERIFY(!s.model().commenting());

        const QJsonObject posted = s.figma.figma().posted(key).last().toObject();
        QCOMPARE(posted.value(u"message"_s).toString(), u"Botón\nmás grande"_s);
        // The point is posted in whole units, with halves rounded up: 150.5 becomes 151 and 75.5
        // becomes 76.
        QCOMPARE(posted.value(u"client_meta"_s).toObject().value(u"node_offset"_s).toObject(),
                 (QJsonObject{{u"x"_s, 151}, {u"y"_s, 76}}));
        QTRY_COMPARE(s.canvas()->pins().size(), 1);
        const PinView *pin = s.canvas()->pins().cbegin().value();
        QCOMPARE(pin->number(), 1);
        QCOMPARE(pin->toolTip().contains(u"ana: Botón"_s), true);
        QCOMPARE(s.detail->comments()->threads().size(), 1);
        QVERIFY(!empty->isVisible());

        // Clicking the pin selects it and its thread.
        QVERIFY(clickAt(const_cast<PinView *>(pin)));
        // A pin's object name is a prefix of four characters followed by the comment's id, which
        // mid(4) leaves.
        QCOMPARE(s.model().highlighted(), pin->objectName().mid(4));
        QTRY_VERIFY(s.canvas()->pins().cbegin().value()->isSelected());

        // "Todos los marcos" goes back to the file's grid.
        QVERIFY(clickAt(s.detail->findChild<QAbstractButton *>(u"back"_s)));
        // The state drops the frame at once, while the large view is taken away later. After this
        // s.detail must not be used.
        QVERIFY(!s.f.state.designFrame());
        QTRY_VERIFY(!s.screen->findChild<FrameDetail *>());
    }

    void aPinAndItsThreadSelectEachOther()
    {
        QJsonArray comments;
        // Twelve comments a minute apart make the list overflow and give a definite order. Their
        // points are 120 units apart, from 100 to 1420, so the pins stay within the frame's width
        // of 2000 and clear of each other.
        for (int i = 0; i < 12; ++i) {
            QJsonObject comment = FigmaServices::comment(
                u"c%1"_s.arg(i), u"2024-05-01T10:%1:00Z"_s.arg(i, 2, 10, QChar(u'0')), u"1:1"_s);
            comment.insert(u"client_meta"_s,
                           QJsonObject{{u"node_id"_s, u"1:1"_s},
                                       {u"node_offset"_s, QJsonObject{{u"x"_s, 100 + 120 * i}, {u"y"_s, 500}}}});
            comments.append(comment);
        }
        FrameSession s(comments);
        QTRY_VERIFY(s.model().fitted());
        QVERIFY(s.settled());
        // The column lists the newest first: c5 is in the middle of a list
        // taller than the column.
        QScrollArea *list = s.detail->comments()->list();
        // Without something to scroll, the thread could not be brought to the middle.
        QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
        PinView *pin = s.canvas()->pins().value(u"c5"_s);
        // Pins are numbered from the oldest, starting at 1, so c5 is the sixth, although the
        // column lists the newest first.
        QCOMPARE(pin->number(), 6);
        QVERIFY(clickAt(pin));
        QCOMPARE(s.model().highlighted(), u"c5"_s);
        QTRY_VERIFY(s.detail->comments()->threads().value(u"c5"_s)->model().highlighted);
        const auto centred = [&] {
            const ThreadView *thread = s.detail->comments()->threads().value(u"c5"_s);
            // The thread's place is relative to the scrolled content, so the scroll value is taken
            // off to get its place in the view. One pixel of difference is allowed for the halves
            // lost in whole-number division.
            const int middle = thread->y() + thread->height() / 2 - list->verticalScrollBar()->value();
            return std::abs(middle - list->viewport()->height() / 2) <= 1;
        };
        QTRY_VERIFY(centred());

        // A click on a thread, here on its text, selects its pin; the newest
        // is scrolled to first, as a person would.
        ThreadView *newest = s.detail->comments()->threads().value(u"c9"_s);
        scrollTo(newest);
        QTRY_VERIFY(centreShown(newest, s.screen.get()));
        QVERIFY(clickAt(newest, 1, QPoint(150, 30)));
        QTRY_COMPARE(s.model().highlighted(), u"c9"_s);
        QTRY_VERIFY(s.canvas()->pins().value(u"c9"_s)->isSelected());
        // Selecting one pin releases the one before it.
        QVERIFY(!s.canvas()->pins().value(u"c5"_s)->isSelected());
    }

    // A comment sent to the whole frame comes back on its corner and is
    // pinned and numbered like the others; one already there stays in sight
    // and under the pointer beside it. A comment on the frame with no point
    // has no pin, and a reply adds none.
    void wholeFrameCommentsArePinnedApart()
    {
        // The offset of 16, 16 is the very point that a comment on the whole frame is posted with,
        // as checked below, so the two collide exactly.
        QJsonObject corner = FigmaServices::comment(u"corner"_s, u"2024-05-01T10:00:00Z"_s, u"1:1"_s);
        corner.insert(
            u"client_meta"_s,
            QJsonObject{{u"node_id"_s, u"1:1"_s}, {u"node_offset"_s, QJsonObject{{u"x"_s, 16}, {u"y"_s, 16}}}});
        QJsonObject pointless = FigmaServices::comment(u"pointless"_s, u"2024-05-01T10:01:00Z"_s, u"1:1"_s);
        pointless.insert(u"client_meta"_s, QJsonObject{{u"node_id"_s, u"1:1"_s}});
        const QJsonObject reply = FigmaServices::comment(u"reply"_s, u"2024-05-01T10:02:00Z"_s, u"1:1"_s, u"corner"_s);
        FrameSession s(QJsonArray{corner, pointless, reply});
        QTRY_VERIFY(s.model().fitted());
        QVERIFY(s.settled());
        // Only the first comment has a point of its own: the second names the frame alone, and the
        // third is a reply to the first.
        QCOMPARE(s.canvas()->pins().keys(), QStringList{u"corner"_s});

        auto *field = s.detail->findChild<GrowingTextField *>(u"message"_s);
        QVERIFY(clickAt(field));
        typeText(u"Todo el marco"_s);
        pressKey(Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(s.canvas()->pins().size(), 2);
        const QJsonObject posted = s.figma.figma().posted(key).last().toObject();
        QCOMPARE(posted.value(u"client_meta"_s).toObject().value(u"node_offset"_s).toObject(),
                 (QJsonObject{{u"x"_s, 16}, {u"y"_s, 16}}));

        PinView *first = s.canvas()->pins().value(u"corner"_s);
        PinView *sent = nullptr;
        // The id of the new comment is given by the stub, so its pin is found as the one that is
        // not the first.
        for (PinView *pin : s.canvas()->pins()) {
            if (pin != first)
                sent = pin;
        }
        QCOMPARE(first->number(), 1);
        QCOMPARE(sent->number(), 2);
        QVERIFY(sent->toolTip().contains(u"Todo el marco"_s));
        // Both pins stand for the same point, so the later one is moved sideways, at the same
        // height, far enough to leave the centre of the first free.
        QVERIFY(!sent->geometry().contains(first->geometry().center()));
        QCOMPARE(sent->y(), first->y());
        // Each answers a click at its own centre, the earlier one too.
        QVERIFY(clickAt(first));
        QTRY_COMPARE(s.model().highlighted(), u"corner"_s);
        QVERIFY(clickAt(sent));
        QTRY_COMPARE(s.model().highlighted(), sent->objectName().mid(4));
        // Three threads for four comments: the reply sits in the thread it answers, and the
        // comment without a point still has its own.
        QCOMPARE(s.detail->comments()->threads().size(), 3);
    }

    void aFailedPostKeepsTheTextUnderTheComposer()
    {
        FrameSession s;
        QTRY_VERIFY(s.model().fitted());
        auto *field = s.detail->comments()->composer()->findChild<GrowingTextField *>(u"message"_s);
        auto *send = s.detail->comments()->composer()->findChild<StyledButton *>(u"send"_s);
        QVERIFY(!send->isEnabled());
        QVERIFY(clickAt(field));
        QTRY_COMPARE(QApplication::focusWidget(), field);
        typeText(u"  "_s);
        // Spaces alone do not count as a message, so sending stays disabled.
        QVERIFY(!send->isEnabled());
        typeText(u"Revisar márgenes"_s);
        QVERIFY(send->isEnabled());
        // The stub stops only now, after the file has loaded, so that posting is the one thing
        // that fails.
        s.figma.stubs.stop();
        QVERIFY(clickAt(send));
        const auto *error = s.detail->comments()->composer()->findChild<QLabel *>(u"error"_s);
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), u"Comentar necesita conexión a internet."_s);
        // The text is kept exactly as typed, with its two leading spaces, and sending is enabled
        // again for another try.
        QCOMPARE(field->toPlainText(), u"  Revisar márgenes"_s);
        QVERIFY(send->isEnabled());
    }

    void picture_data() { appearanceRows(); }
    void picture()
    {
        const PictureAppearance appearance;
        using F = FigmaServices;
        QJsonArray comments{F::comment(u"a"_s, u"2024-05-01T10:00:00Z"_s, u"1:1"_s),
                            F::comment(u"r"_s, u"2024-05-01T10:02:00Z"_s, u"1:1"_s, {}, true),
                            F::comment(u"b"_s, u"2024-05-01T10:05:00Z"_s, u"1:1"_s),
                            F::comment(u"reply"_s, u"2024-05-01T10:06:00Z"_s, {}, u"a"_s)};
        // Reading from a JSON array gives a copy, so the changed comment has to be written back.
        // It gets a point of its own at 900, 400, to be shown as the selected pin.
        QJsonObject moved = comments[2].toObject();
        moved.insert(
            u"client_meta"_s,
            QJsonObject{{u"node_id"_s, u"1:1"_s}, {u"node_offset"_s, QJsonObject{{u"x"_s, 900}, {u"y"_s, 400}}}});
        comments[2] = moved;
        FrameSession s(comments);
        QTRY_VERIFY(s.model().fitted());
        QVERIFY(s.settled());
        QVERIFY(s.detail->comments()->resolvedToggle()->isVisible());
        QVERIFY(clickAt(s.detail->findChild<QAbstractButton *>(u"commentMode"_s)));
        QVERIFY(clickAt(s.canvas()->picture(), 1, QPoint(120, 280)));
        QTRY_VERIFY(s.canvas()->pinComposer());
        // The text is inserted directly, so the picture does not depend on the focus having
        // reached the field.
        s.canvas()
            ->pinComposer()
            ->findChild<GrowingTextField *>(u"pinMessage"_s)
            ->insertPlainText(u"¿Más aire aquí?"_s);
        // Selecting a thread leaves the open composer in place, so one picture shows a selected
        // pin and a comment being written.
        s.model().select(u"b"_s);
        QTRY_VERIFY(!s.canvas()->picture()->image().isNull());
        QVERIFY(waitForPaint(s.screen.get()));
        const QString platform = QGuiApplication::platformName();
        // The platform is in the name so that the two registered runs keep separate pictures.
        QVERIFY(appearance.save(s.shown(), u"framedetail-"_s + platform));
    }
};

TAVORN_TEST_MAIN(FrameDetailSessionTest)
#include "tst_framedetail_xvfb.moc"
