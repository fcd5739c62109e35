/*
 * Checks the button styles at two levels: the look() and metrics() that each style returns for a
 * given ButtonState, and StyledButton, which feeds its own state to a style, animates between
 * looks and paints. The first kind needs no widget, only state() for the input and themed() for
 * the expected colour. The second sends enter, leave and mouse events straight to the button and
 * polls where a look is reached by animation. Text size and appearance live in the shared
 * UserDefaults, so cleanup() clears them after each test.
 */
#include "TavornTest.h"

#include "platform/UserDefaults.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RowButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

using namespace tavorn;

namespace {

// The order is enabled, hovering, pressed: state(true, false, true) is an enabled button pressed
// without the pointer over it.
ButtonState state(bool enabled, bool hovering, bool pressed)
{
    return ButtonState{enabled, hovering, pressed};
}

// Resolves the pair for the appearance in force at the time of the call, so an expected colour has
// to be taken after any change of that setting.
QColor themed(ColorPair pair)
{
    return Theme::color(pair);
}

// Delivers the event directly instead of moving the cursor, so the result does not depend on where
// the real pointer is. sendEvent() returns after the widget has handled it, so its state can be
// read on the next line.
void hover(QWidget *widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

} // namespace

class ButtonStylesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { UserDefaults::standard().clear(); }

    void rowFillsBySelectionThenHover()
    {
        const RowButtonStyle plain;
        const RowButtonStyle selected(true, 30);
        // Alpha 0 means that a resting row has no fill and shows what lies behind it.
        QCOMPARE(plain.look(state(true, false, false)).fill.alpha(), 0);
        QCOMPARE(plain.look(state(true, true, false)).fill, themed(Theme::hover));
        // A press without hover gives the same fill as hover.
        QCOMPARE(plain.look(state(true, false, true)).fill, themed(Theme::hover));
        QCOMPARE(plain.look(state(true, false, false)).foreground, themed(Theme::textBody));
        // Selected wins over hover.
        QCOMPARE(selected.look(state(true, true, true)).fill, themed(Theme::selected));
        QCOMPARE(selected.look(state(true, true, true)).foreground, themed(Theme::textStrong));
        QVERIFY(!selected.look(state(true, true, true)).hasEffect());
        QCOMPARE(selected.metrics().height, 30);
        // 28 is the default height; the 30 above was passed to the constructor.
        QCOMPARE(plain.metrics().height, 28);
        QVERIFY(plain.metrics().fillsWidth);
    }

    void quietLooks()
    {
        const QuietButtonStyle quiet;
        const ButtonLook rest = quiet.look(state(true, false, false));
        QCOMPARE(rest.fill, themed(Theme::raised));
        QCOMPARE(rest.border, themed(Theme::borderStrong));
        QCOMPARE(rest.foreground, themed(Theme::text));
        QVERIFY(!rest.hasEffect());

        const ButtonLook hot = quiet.look(state(true, true, false));
        QCOMPARE(hot.fill, themed(Theme::hover));
        QCOMPARE(hot.foreground, themed(Theme::textStrong));
        // The hovered border is textFaint at 0.6. rgb() ignores alpha, so the colour is compared
        // first and the alpha apart, as a rounded percentage, because a stored alpha is not
        // exactly 0.6.
        QCOMPARE(hot.border.rgb(), themed(Theme::textFaint).rgb());
        QCOMPARE(qRound(hot.border.alphaF() * 100), 60);

        // Disabled under the pointer: the resting colours, at 0.45.
        const ButtonLook disabled = quiet.look(state(false, true, false));
        QCOMPARE(disabled.fill, rest.fill);
        QCOMPARE(disabled.border, rest.border);
        QCOMPARE(disabled.foreground, rest.foreground);
        QCOMPARE(disabled.opacity, 0.45);

        const ButtonLook pressed = quiet.look(state(true, true, true));
        QCOMPARE(pressed.scale, 0.97);
        QCOMPARE(pressed.brightness, -0.06);

        const QuietButtonStyle prominent(true);
        // Hover must leave the fill, border and text of a prominent button alone; it shows in the
        // brightness checked after the loop.
        for (bool hovering : {false, true}) {
            const ButtonLook look = prominent.look(state(true, hovering, false));
            QCOMPARE(look.border.alpha(), 0);
            QCOMPARE(look.fill, themed(Theme::primary));
            QCOMPARE(look.foreground, themed(Theme::onPrimary));
        }
        QCOMPARE(prominent.look(state(true, true, false)).brightness, 0.06);
        QCOMPARE(prominent.look(state(false, true, false)).brightness, 0.0);
        // QCOMPARE compares doubles relative to their size, so against 0.0 it accepts nothing but
        // zero: the two terms have to cancel completely.
        QCOMPARE(prominent.look(state(true, true, true)).brightness, 0.0); // +0.06 − 0.06

        QCOMPARE(quiet.metrics().height, 28);
        QCOMPARE(quiet.metrics().horizontalPadding, 10);
        QCOMPARE(quiet.metrics().font->weight(), QFont::Medium);
        QCOMPARE(prominent.metrics().font->weight(), QFont::DemiBold);
        QCOMPARE(quiet.metrics().font->pixelSize(), 14); // s(12) at large
    }

    // The rows fix which state wins: disabled over pressed, and pressed over hovered. "pressed"
    // also has hovering set and expects 0.6 alone, not 0.78 × 0.6 = 0.468; "disabled" has both set
    // and still expects 0.45.
    void linkOpacities_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hovering");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<double>("opacity");
        QTest::newRow("rest") << true << false << false << 1.0;
        QTest::newRow("hovered") << true << true << false << 0.78;
        QTest::newRow("pressed") << true << true << true << 0.6;
        QTest::newRow("disabled") << false << true << true << 0.45;
    }

    void linkOpacities()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, hovering);
        QFETCH(bool, pressed);
        QFETCH(double, opacity);
        const ButtonLook look = LinkButtonStyle().look(state(enabled, hovering, pressed));
        QCOMPARE(look.opacity, opacity);
        QCOMPARE(look.fill.alpha(), 0);
        // An invalid colour means that the link style chooses no text colour of its own.
        QVERIFY(!look.foreground.isValid());
    }

    void hoverAndAccentLooks()
    {
        const HoverButtonStyle hoverStyle;
        QCOMPARE(hoverStyle.look(state(true, true, false)).fill, themed(Theme::hover));
        QCOMPARE(hoverStyle.look(state(true, false, true)).fill, themed(Theme::hover));
        // Disabled overrides hover and press together, so no fill appears.
        QCOMPARE(hoverStyle.look(state(false, true, true)).fill.alpha(), 0);
        QCOMPARE(hoverStyle.look(state(false, true, false)).opacity, 0.45);
        QCOMPARE(hoverStyle.metrics().cornerRadius, 7.0);

        const AccentButtonStyle accent;
        const ButtonLook hot = accent.look(state(true, true, false));
        // Accent darkens under the pointer, where the prominent quiet button brightens by 0.06.
        QCOMPARE(hot.brightness, -0.07);
        QCOMPARE(hot.shadowOpacity, 0.25);
        const ButtonLook pressed = accent.look(state(true, true, true));
        QCOMPARE(pressed.scale, 0.97);
        // Hover and press add up: −0.07 − 0.06 = −0.13. Rounding to a whole percentage, −13,
        // avoids comparing a sum of inexact doubles.
        QCOMPARE(qRound(pressed.brightness * 100), -13);
        const ButtonLook disabled = accent.look(state(false, true, false));
        QCOMPARE(disabled.opacity, 0.45);
        QCOMPARE(disabled.brightness, 0.0);
        QCOMPARE(disabled.shadowOpacity, 0.0);
        // The font follows the text size; height and paddings do not.
        QCOMPARE(accent.metrics().font->pixelSize(), 14);
        // The same style object is asked again after the change, so metrics() must look up the
        // text size at each call and not keep the one from construction.
        UserDefaults::standard().setValue(u"textSize"_s, u"extraLarge"_s);
        QCOMPARE(accent.metrics().font->pixelSize(), 16);
        QCOMPARE(accent.metrics().minimumHeight, 28);
        QCOMPARE(accent.metrics().horizontalPadding, 12);
    }

    void buttonAnimatesHoverAndSettles()
    {
        StyledButton button(AccentButtonStyle(), u"Conectar"_s);
        button.resize(button.sizeHint());
        QCOMPARE(button.height(), 28);
        hover(&button, true);
        QVERIFY(button.state().hovering);
        // The hovering flag changes at once, while the look is still on its way to the hovered
        // one.
        QVERIFY(button.isAnimating());
        // Part way, the shadow has started to fade in but is not complete.
        QVERIFY(button.currentLook().shadowOpacity < 0.25);
        // Only a settled button has exactly the values that the style returns for the hovered
        // state.
        QTRY_VERIFY(!button.isAnimating());
        QCOMPARE(button.currentLook().shadowOpacity, 0.25);
        QCOMPARE(button.currentLook().brightness, -0.07);
        hover(&button, false);
        QTRY_VERIFY(!button.isAnimating());
        QCOMPARE(button.currentLook().shadowOpacity, 0.0);
    }

    void buttonTracksPressAndClicks()
    {
        StyledButton button(QuietButtonStyle(), u"Guardar"_s);
        button.resize(button.sizeHint());
        int clicks = 0;
        connect(&button, &QAbstractButton::clicked, &button, [&] { ++clicks; });
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(button.state().pressed);
        // The pressed flag is set at once but the scale is animated, so the scale has to be
        // polled.
        QTRY_COMPARE(button.currentLook().scale, 0.97);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!button.state().pressed);
        QCOMPARE(clicks, 1);
        QTRY_COMPARE(button.currentLook().scale, 1.0);

        // A click that closes the view holding the button.
        QWidget sheet;
        // The sheet is the parent, but the button is deleted first by the handler below; a
        // destroyed child leaves its parent's list, so the sheet does not delete it again.
        auto *close = new StyledButton(AccentButtonStyle(), u"Cerrar"_s, &sheet);
        close->resize(close->sizeHint());
        QPointer<StyledButton> watched(close);
        // Deletes the button from inside its own clicked signal, so whatever handles the release
        // must not touch the button once the signal has been emitted.
        connect(close, &QAbstractButton::clicked, &sheet, [close] { delete close; });
        QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(watched.isNull());
    }

    void linkShowsTheHandOnlyWhileEnabled()
    {
        // Declared before its children, which live on the stack too: they are destroyed first and
        // leave the window before it would delete them.
        QWidget window;
        StyledButton link(LinkButtonStyle(), u"Ver todo"_s, &window);
        // cursor() falls back on the parent's cursor when a widget has none, so this attribute is
        // what shows that the link set its own.
        QVERIFY(link.testAttribute(Qt::WA_SetCursor));
        QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
        link.setEnabled(false);
        // Disabling has to unset the cursor, not replace it by an arrow, for the attribute to go.
        QVERIFY(!link.testAttribute(Qt::WA_SetCursor));
        // Read with no wait, so the disabled opacity has to apply at once.
        QCOMPARE(link.currentLook().opacity, 0.45);
        link.setEnabled(true);
        QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);

        StyledButton quiet(QuietButtonStyle(), u"Cancelar"_s, &window);
        QVERIFY(!quiet.testAttribute(Qt::WA_SetCursor));
    }

    void rowGivesItsChildrenTheTextColour()
    {
        // Set before the row is built, so that the later switch to dark is a real change of
        // colours.
        UserDefaults::standard().setValue(u"appearance"_s, u"light"_s);
        StyledButton row(RowButtonStyle(true));
        auto *layout = new QHBoxLayout(&row);
        layout->setContentsMargins(8, 0, 8, 0);
        auto *title = new QLabel(u"Specs"_s);
        // The label has no parent until the layout hands it to the row; from then on it inherits
        // the row's palette, so a colour set there reaches it.
        layout->addWidget(title);
        QCOMPARE(title->palette().color(QPalette::WindowText), Theme::color(Theme::textStrong));
        // Swapping the style must recolour children that are already in place.
        row.setButtonStyle(RowButtonStyle(false));
        QCOMPARE(title->palette().color(QPalette::WindowText), Theme::color(Theme::textBody));
        // A change of appearance recolours it.
        UserDefaults::standard().setValue(u"appearance"_s, u"dark"_s);
        QCOMPARE(title->palette().color(QPalette::WindowText).rgb(), 0xFFCCCCCCu);

        row.resize(200, 28);
        QCOMPARE(row.sizeHint().height(), 28);
        hover(&row, true);
        // The picture is taken right after the hover with no wait, so the row's fill must change
        // at once and not by animation.
        const QImage image = row.grab().toImage();
        // Halfway across the 200 pixels and near the top edge, away from the corners and from the
        // title, which starts at x = 8.
        QCOMPARE(image.pixelColor(100, 2), Theme::color(Theme::hover));
    }

    void paintsTheFillAndLabel()
    {
        UserDefaults::standard().setValue(u"appearance"_s, u"light"_s);
        StyledButton button(QuietButtonStyle(true), u"Crear"_s);
        button.setSymbol(u"plus"_s);
        button.resize(button.sizeHint());
        const QImage image = button.grab().toImage();
        // Away from the rounded corners the fill is the primary colour.
        QCOMPARE(image.pixelColor(4, button.height() / 2), Theme::color(Theme::primary));
        // The label is drawn in onPrimary somewhere in the middle.
        bool labelDrawn = false;
        const QColor onPrimary = Theme::color(Theme::onPrimary);
        // Skips a margin of 10 pixels at the sides and 4 above and below, and stops at the first
        // exact match. Smoothed edges mix with the fill and do not match, so at least one pixel
        // has to be fully covered.
        for (int x = 10; x < image.width() - 10 && !labelDrawn; ++x) {
            for (int y = 4; y < image.height() - 4 && !labelDrawn; ++y)
                labelDrawn = image.pixelColor(x, y) == onPrimary;
        }
        QVERIFY(labelDrawn);
    }
};

TAVORN_TEST_MAIN(ButtonStylesTest)
#include "tst_buttonstyles.moc"
