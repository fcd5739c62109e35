// A Figma comment thread beside a large frame: badge, replies, resolution,
// highlight, and Figma's texts kept plain.
#include "AppearancePictures.h"
#include "TavornTest.h"

#include "design/ThreadView.h"
#include "ui/style/StyledButton.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

// One fixed instant dates the comments and is also passed to the model and the views, so the age
// texts and the pictures do not depend on when the tests run.
const QDateTime now = QDateTime(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC);

// Builds the least a thread needs. Creation lies 3 * 3600 seconds before `now`, which the age
// check in the model test relies on; an unresolved comment keeps `resolvedAt` as FigmaComment
// leaves it.
FigmaComment comment(const QString &id, const QString &handle, const QString &message, bool resolved = false)
{
    FigmaComment made;
    made.id = id;
    made.user.handle = handle;
    made.message = message;
    made.createdAt = now.addSecs(-3 * 3600);
    if (resolved)
        made.resolvedAt = now.addSecs(-60);
    return made;
}

// findChildren searches the whole widget tree, so labels nested in bubbles are found too. The
// tests only ask whether a text is contained, not where it stands.
QStringList labelTexts(const QWidget &view)
{
    QStringList texts;
    for (const QLabel *label : view.findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

} // namespace

class ThreadViewTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The second and third rows belong together: a resolved reply alone leaves `dimmed` false, a
    // resolved root sets it.
    void theModelShowsBadgeResolutionAndIndent_data()
    {
        QTest::addColumn<bool>("rootResolved");
        QTest::addColumn<bool>("replyResolved");
        QTest::addColumn<int>("number"); // 0: not pinned
        QTest::addColumn<bool>("dimmed");
        QTest::addRow("open, pinned") << false << false << 2 << false;
        QTest::addRow("resolved reply leaves the thread bright") << false << true << 1 << false;
        QTest::addRow("resolved root dims the thread") << true << false << 3 << true;
        QTest::addRow("not pinned") << false << false << 0 << false;
    }
    void theModelShowsBadgeResolutionAndIndent()
    {
        QFETCH(bool, rootResolved);
        QFETCH(bool, replyResolved);
        QFETCH(int, number);
        QFETCH(bool, dimmed);
        const FigmaComment root = comment(u"1"_s, u"ana"_s, u"Más aire arriba"_s, rootResolved);
        const FigmaComment reply = comment(u"2"_s, u"luis"_s, u"Hecho"_s, replyResolved);
        // Turns the column's 0 into an empty optional: 2 becomes a pin of 2, 0 becomes no pin.
        const std::optional<int> pin = number ? std::optional(number) : std::nullopt;
        const ThreadViewModel model = ThreadViewModel::of(root, {reply}, pin, false, now);

        QCOMPARE(model.dimmed, dimmed);
        QCOMPARE(model.bubbles.size(), 2);
        // Compares whole optionals, so the unpinned row demands an absent badge and would fail on
        // a badge of 0.
        QCOMPARE(model.bubbles[0].badge, pin);
        QVERIFY(!model.bubbles[1].badge); // a reply never carries the pin
        QCOMPARE(model.bubbles[0].resolved, rootResolved);
        QCOMPARE(model.bubbles[1].resolved, replyResolved);
        QVERIFY(!model.bubbles[0].indented && model.bubbles[1].indented);
        QCOMPARE(model.bubbles[0].age, u"hace 3 horas"_s);
    }

    void aThreadWithoutRepliesShowsOneBubbleAndReply()
    {
        ThreadView view(comment(u"1"_s, u"ana"_s, u"Texto"_s), {}, 1, true, now);
        QCOMPARE(view.model().bubbles.size(), 1);
        const auto buttons = view.findChildren<StyledButton *>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0]->text(), u"Responder"_s);
        QCOMPARE(buttons[0]->toolTip(), u"Responder a este comentario en Figma"_s);
        // The spy counts only signals emitted after it is made, so it has to exist before the
        // click.
        QSignalSpy replied(&view, &ThreadView::replyRequested);
        buttons[0]->click();
        QCOMPARE(replied.size(), 1);
    }

    void figmaTextsArePlain()
    {
        const QString markup = u"<b>negrita</b> <a href=\"https://x.test\">enlace</a>"_s;
        ThreadView view(comment(u"1"_s, u"<i>ana</i>"_s, markup), {}, 1, false, now);
        const QStringList texts = labelTexts(view);
        QVERIFY(texts.contains(markup));
        QVERIFY(texts.contains(u"<i>ana</i>"_s));
        // QLabel::text() returns the string as it was set even when the label renders it as rich
        // text, so the checks above cannot tell the two apart. The format has to be checked as
        // well; a label left on Qt's default would guess from the markup.
        for (const QLabel *label : view.findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void aResolvedThreadIsDrawnAtSixtyPercent()
    {
        ThreadView open(comment(u"1"_s, u"ana"_s, u"a"_s), {}, 1, false, now);
        QVERIFY(!open.graphicsEffect());
        ThreadView resolved(comment(u"1"_s, u"ana"_s, u"a"_s, true), {}, 1, false, now);
        // The cast gives null both for no effect and for an effect of another class, so it is
        // verified before the opacity is read.
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(resolved.graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(effect->opacity(), 0.6);
        QVERIFY(labelTexts(resolved).contains(u"resuelto"_s));
    }

    void aLongMessageWrapsInsideTheThread()
    {
        // 60 words of 7 letters and 59 spaces make 479 characters on a single line, far more than
        // 260 pixels hold without wrapping.
        const QString longText = QStringList(60, u"palabra"_s).join(u' ');
        ThreadView view(comment(u"1"_s, u"ana"_s, longText), {comment(u"2"_s, u"luis"_s, u"ok"_s)}, 1, false, now);
        // The width is fixed first, so that adjustSize() works out the height for wrapped text.
        view.setFixedWidth(260);
        view.adjustSize();
        view.show();
        const auto labels = view.findChildren<QLabel *>();
        const auto message = std::find_if(labels.begin(), labels.end(),
                                          [&](const QLabel *label) { return label->text() == longText; });
        QVERIFY(message != labels.end());
        // QRect::right() is left + width - 1: a label that starts at 0 and is 260 wide ends at 259
        // and still passes.
        QVERIFY((*message)->geometry().right() < 260);
        QVERIFY((*message)->height() > 3 * (*message)->fontMetrics().height());
    }

    void picture_data() { test::appearanceRows(); }
    void picture()
    {
        const test::PictureAppearance appearance;
        QWidget column;
        auto *layout = new QVBoxLayout(&column);
        layout->addWidget(new ThreadView(
            comment(u"1"_s, u"ana"_s, u"El botón queda muy abajo en pantallas pequeñas."_s),
            {comment(u"2"_s, u"luis"_s, u"Lo subo en la próxima versión."_s, true)}, 1, true, now, &column));
        layout->addWidget(
            new ThreadView(comment(u"3"_s, u"marta"_s, u"Color del título"_s, true), {}, 2, false, now, &column));
        layout->addStretch(1);
        // As the frame's comment list holds them: a column in a scroll area.
        QScrollArea list;
        // Lets the column follow the viewport's width, so the threads wrap to the list instead of
        // keeping a width of their own.
        list.setWidgetResizable(true);
        list.setWidget(&column);
        list.resize(300, 330);
        list.show();
        // The layouts settle over a few turns (the list, then each thread).
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        QVERIFY(appearance.save(list, u"threadview"_s));
        // setWidget() made the column a child of the list, and the list, declared later, is
        // destroyed first. Taking the column back keeps the list from deleting an object that
        // lives on the stack.
        list.takeWidget();
    }
};

TAVORN_TEST_MAIN(ThreadViewTest)
#include "tst_threadview.moc"
