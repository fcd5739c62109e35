/*
 * Checks the small labels, badges, bars and symbols of the interface, mostly by putting each
 * beside a reference: a plain QLabel, the font's own metrics or a fixed number. A test sets up the
 * view, changes its size, text, font or a setting, and reads the result back from its properties
 * or from a grabbed image. The slots ending in _data supply the rows for the test of the same
 * name. Text size and appearance are read from the shared UserDefaults, so the tests that write
 * them depend on the clearing done between tests.
 */
#include "TavornTest.h"

#include "ui/style/ElidedLabel.h"

#include "platform/UserDefaults.h"
#include "ui/style/AIWrittenBadge.h"
#include "ui/style/AreaColor.h"
#include "ui/style/FieldReturn.h"
#include "ui/style/ScreenBar.h"
#include "ui/style/StateLabel.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using namespace tavorn;

namespace {

// What a tool tip shows: QToolTip draws text that looks like markup as
// rich text.
QString shownAsToolTip(const QString &tip)
{
    // A tip that was escaped comes back as the text it was made from, while one with live tags
    // loses them, so comparing the result with the original tells the two apart.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

} // namespace

class SmallViewsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void elidedLabelCutsWithAnEllipsisAndShowsTheWholeText()
    {
        ElidedLabel label(u"1 cambio por subir"_s);
        label.show();
        QSignalSpy cut(&label, &ElidedLabel::elidedChanged);
        label.resize(label.sizeHint());
        QCOMPARE(label.text(), u"1 cambio por subir"_s);
        QVERIFY(label.toolTip().isEmpty());
        // A minimum width of zero lets a layout squeeze the label below its text, which is what
        // makes it cut instead of holding the window wide.
        QCOMPARE(label.minimumSizeHint().width(), 0);
        label.resize(label.sizeHint().width() / 2, label.height());
        QVERIFY(label.text().endsWith(u'…'));
        QVERIFY(label.isElided());
        QCOMPARE(shownAsToolTip(label.toolTip()), u"1 cambio por subir"_s);
        // The spy was already listening during the first resize, so a count of one also shows that
        // giving the label its full width announced nothing.
        QCOMPARE(cut.count(), 1);
        label.resize(label.sizeHint());
        QVERIFY(!label.isElided());
        QVERIFY(label.toolTip().isEmpty());
    }

    // A text that fits is shown without being cut again: at every width
    // around its own, and for a text with length variants, what shows is
    // what the font's cutting gives.
    void elidedLabelShowsWhatCuttingGives_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::newRow("status") << u"1 cambio por subir"_s << int(Qt::ElideRight);
        QTest::newRow("accents, middle") << u"Guardado en este ordenador · ñandú"_s << int(Qt::ElideMiddle);
        // The \x9c separates a long variant from a short one. The font's cutting takes the first
        // variant that fits and shortens the last only when none does.
        QTest::newRow("variants") << u"Sincronizando todas las páginas\x9cSincronizando"_s << int(Qt::ElideRight);
    }
    void elidedLabelShowsWhatCuttingGives()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        ElidedLabel label(text);
        label.setElideMode(Qt::TextElideMode(mode));
        label.show();
        const int whole = label.fontMetrics().horizontalAdvance(text);
        // Seven widths, from three pixels too narrow to three to spare, cross the point where the
        // text starts to fit. A label that judges the fit one pixel differently from elidedText
        // fails here. The same label is resized throughout, so each step also starts from the text
        // the last one left.
        for (int width = whole - 3; width <= whole + 3; ++width) {
            label.resize(width, 20);
            QCOMPARE(label.text(), label.fontMetrics().elidedText(text, Qt::TextElideMode(mode), width));
        }
    }

    // Titles come from outside (other AIs write them): the tool tip of a cut
    // one shows the text as written, never as markup.
    void elidedLabelToolTipIsNeverMarkup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("tags") << u"<b>x</b> & <img src=\"file:///etc/passwd\"> y más texto para cortar"_s;
        // Passed on unescaped, this would be shown as "a < b & c": no tag is lost, but the reader
        // would no longer see what was written.
        QTest::newRow("entity") << u"a &lt; b &amp; c, y más texto para cortar"_s;
        QTest::newRow("line break") << u"<i>uno</i>\ndos y más texto para cortar"_s;
    }
    void elidedLabelToolTipIsNeverMarkup()
    {
        QFETCH(QString, text);
        ElidedLabel label(text);
        label.show();
        // A third of the needed width forces the cut, without which there is no tool tip to check.
        label.resize(label.sizeHint().width() / 3, 20);
        QVERIFY(label.isElided());
        // Both sides are simplified because a line break or a run of spaces may change form on its
        // way through rich text. The words and signs must still match.
        QCOMPARE(shownAsToolTip(label.toolTip()).simplified(), text.simplified());
    }

    // The label draws its line itself, shaped once: every alignment, size
    // and state gives QLabel's own pixels, also after the text or the font
    // changed under the shaped line.
    void elidedLabelDrawsWhatALabelDraws_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("enabled");
        // What happens between the two grabs: 0 nothing, 1 a new text, 2 a larger font.
        QTest::addColumn<int>("change");
        const QSize roomy(260, 24);
        const int centre = int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("left, centred") << centre << roomy << true << 0;
        QTest::newRow("right, top") << int(Qt::AlignRight | Qt::AlignTop) << roomy << true << 0;
        QTest::newRow("centre, bottom") << int(Qt::AlignHCenter | Qt::AlignBottom) << roomy << true << 0;
        QTest::newRow("cut") << centre << QSize(70, 24) << true << 0;
        // Nine pixels is less than the 12 pixel font needs, so the text overflows and its vertical
        // placement has to match QLabel's there too.
        QTest::newRow("lower than the text") << centre << QSize(260, 9) << true << 0;
        QTest::newRow("disabled") << centre << roomy << false << 0;
        QTest::newRow("new text") << centre << roomy << true << 1;
        QTest::newRow("new font") << centre << roomy << true << 2;
    }
    void elidedLabelDrawsWhatALabelDraws()
    {
        QFETCH(int, align);
        QFETCH(QSize, size);
        QFETCH(bool, enabled);
        QFETCH(int, change);
        ElidedLabel label(u"S-12 · Pantalla de pago ñandú"_s);
        label.setAlignment(Qt::Alignment(align));
        label.setFont(Theme::font(12, QFont::Medium));
        label.setEnabled(enabled);
        label.resize(size);
        label.show();
        // Grabbing makes the label paint once before the change, so there is a shaped line that
        // could go stale. Without this the change rows might only test a first drawing.
        QImage before = label.grab().toImage();
        if (change == 1)
            label.setFullText(u"Inicio · Ajustes"_s);
        if (change == 2)
            label.setFont(Theme::font(15));
        // The plain label gets the text as already cut, since QLabel does not elide by itself, and
        // is set to plain text so that it does not look for markup.
        QLabel plain(label.text());
        plain.setTextFormat(Qt::PlainText);
        plain.setAlignment(label.alignment());
        plain.setFont(label.font());
        plain.setEnabled(enabled);
        plain.resize(size);
        plain.show();
        const QImage drawn = label.grab().toImage();
        // Two null images compare equal, so a failed grab would otherwise pass the next check.
        QVERIFY(!drawn.isNull());
        QCOMPARE(drawn, plain.grab().toImage());
        // Shows that the change reached the picture, so the row did test a redraw.
        if (change)
            QVERIFY(drawn != before);
    }

    // Qt Test calls this after each test function and each data row, also after a failed one, so a
    // test may leave its settings behind.
    void cleanup() { UserDefaults::standard().clear(); }

    // Without a size a label keeps what it inherits but its weight.
    void themedLabelWithoutASizeTakesItsWeight()
    {
        QWidget parent;
        QFont inherited = parent.font();
        inherited.setPixelSize(17);
        parent.setFont(inherited);
        // A size of 0 stands for no size: the label takes the parent's 17 pixels and family, and
        // only the weight passed here is its own.
        QLabel *strong = themedLabel(u"Paso"_s, 0, QFont::DemiBold, Theme::textStrong, &parent);
        QLabel *plain = themedLabel(u"Detalle"_s, 0, QFont::Normal, Theme::textMuted, &parent);
        QCOMPARE(strong->font().weight(), QFont::DemiBold);
        QCOMPARE(strong->font().pixelSize(), 17);
        QCOMPARE(strong->font().family(), inherited.family());
        QCOMPARE(plain->font(), parent.font());
    }

    // A label of texts in turn asks for the room a plain label would, for
    // each text as it comes back, and again after its font or margins change.
    void stateLabelHintsFollowItsTextAndFont()
    {
        QWidget parent;
        // The cast back relies on styleLabel returning the very label it was given.
        auto *label = static_cast<StateLabel *>(styleLabel(new StateLabel(&parent), {12, Theme::textFaint}));
        QLabel plain;
        plain.setFont(label->font());
        auto expectSame = [&](const QString &text) {
            label->setText(text);
            plain.setText(text);
            // The margins are copied on each call, so the reference follows the margin change
            // further down by itself. The font is not, and has to be set on both labels.
            plain.setContentsMargins(label->contentsMargins());
            QCOMPARE(label->sizeHint(), plain.sizeHint());
            QCOMPARE(label->minimumSizeHint(), plain.minimumSizeHint());
        };
        // Two texts return after the empty one, so a hint remembered from their first turn is
        // asked for again. Running the list anew after each change catches hints that outlived the
        // old font or margins.
        const QStringList turns{u"Escribiendo…"_s, u"Guardado en este ordenador"_s, QString(), u"Escribiendo…"_s,
                                u"Guardado en este ordenador"_s};
        for (const QString &text : turns)
            expectSame(text);
        // A failed QCOMPARE inside the lambda returns from the lambda alone, so the test has to
        // stop itself here.
        if (QTest::currentTestFailed())
            return;
        QFont larger = label->font();
        larger.setPixelSize(larger.pixelSize() * 2);
        label->setFont(larger);
        plain.setFont(larger);
        for (const QString &text : turns)
            expectSame(text);
        if (QTest::currentTestFailed())
            return;
        label->setContentsMargins(4, 3, 4, 3);
        for (const QString &text : turns)
            expectSame(text);
        if (QTest::currentTestFailed())
            return;
    }

    // A label draws in its foreground role, which inside a button is the
    // button's text role: only a label made for a button keeps its colour.
    void labelInsideAButtonKeepsItsColourWhenMadeForOne()
    {
        QPushButton button;
        QLabel *plain = makeLabel(u"3"_s, LabelLook::caption(), &button);
        QLabel *forButton = makeLabel(u"3"_s, LabelLook::caption().inButton(), &button);
        const QColor faint = Theme::color(Theme::textFaint);
        // The colour is looked up under the role the label really draws with. Asking for
        // WindowText instead would miss that a label in a button uses another role.
        QCOMPARE(forButton->palette().color(forButton->foregroundRole()), faint);
        QVERIFY(plain->palette().color(plain->foregroundRole()) != faint);
    }

    void areaColourDependsOnTheNameAlone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("hash");
        QTest::addColumn<quint32>("colour");
        QTest::newRow("empty") << QString() << 0 << 0x6EA8FEu;
        // The expected hashes fit h = h * 31 + code over the lowercased name, kept to 16 bits. For
        // abc: 97, then 97 * 31 + 98 = 3105, then 3105 * 31 + 99 = 96354, less 65536 is 30818. The
        // three spellings therefore share one colour.
        QTest::newRow("abc") << u"abc"_s << 30818 << 0x4FD1C5u;
        QTest::newRow("ABC") << u"ABC"_s << 30818 << 0x4FD1C5u;
        QTest::newRow("Abc") << u"Abc"_s << 30818 << 0x4FD1C5u;
        // This row and the next look alike on screen but hash to 13 and 12750: the name is not
        // normalised first, so the two forms get different colours.
        QTest::newRow("composed á") << u"\u00E1rea"_s << 13 << 0x7BD88Fu;
        QTest::newRow("a + combining accent") << u"a\u0301rea"_s << 12750 << 0xFF8A65u;
        // A scalar outside the basic plane counts its low 16 bits once.
        QTest::newRow("emoji") << u"\U0001F680"_s << 0xF680 << 0x6EA8FEu;
    }

    void areaColourDependsOnTheNameAlone()
    {
        QFETCH(QString, name);
        QFETCH(int, hash);
        QFETCH(quint32, colour);
        QCOMPARE(int(AreaColor::hash(name)), hash);
        // rgb() fills the top byte with full alpha, which the mask drops to compare red, green and
        // blue alone.
        QCOMPARE(AreaColor::of(name).rgb() & 0xFFFFFFu, colour);
        // The colour is asked for again under another appearance and must stay the same, unlike
        // the theme's own colours.
        UserDefaults::standard().setValue(u"appearance"_s, u"light"_s);
        QCOMPARE(AreaColor::of(name).rgb() & 0xFFFFFFu, colour);
    }

    void aiBadgeLabels_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("label");
        QTest::newRow("Tavorn") << u"Tavorn"_s << false << u"Escrito por Tavorn"_s;
        // Compact drops the agent's name after the dot, and this label has none to drop, so both
        // forms are equal.
        QTest::newRow("Tavorn compact") << u"Tavorn"_s << true << u"Escrito por Tavorn"_s;
        QTest::newRow("Claude") << u"Claude"_s << false << u"Escrito con IA · Claude"_s;
        QTest::newRow("Claude compact") << u"Claude"_s << true << u"Escrito con IA"_s;
        // The match is by exact case: in lower case the name is treated like any other agent's.
        QTest::newRow("not exactly Tavorn") << u"tavorn"_s << false << u"Escrito con IA · tavorn"_s;
    }

    void aiBadgeLabels()
    {
        QFETCH(QString, agent);
        QFETCH(bool, compact);
        QFETCH(QString, label);
        QCOMPARE(AIWrittenBadge::label(agent, compact), label);
        const AIWrittenBadge badge(agent, compact);
        // The tip names the agent in the compact form too, where the label may leave it out.
        QCOMPARE(badge.toolTip(), u"La ha escrito "_s + agent + u" y aún no la ha revisado nadie"_s);
    }

    void aiBadgeDrawsInTheAccent()
    {
        AIWrittenBadge badge(u"Claude"_s);
        badge.resize(badge.sizeHint());
        const int before = badge.width();
        const QImage image = badge.grab().toImage();
        // Counts exact matches only. Pixels on soft edges are blended with what lies behind them
        // and do not count, so the bound below asks for a modest number of solid ones.
        int accentPixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                accentPixels += image.pixelColor(x, y) == Theme::color(Theme::accent) ? 1 : 0;
        }
        QVERIFY(accentPixels > 20);
        UserDefaults::standard().setValue(u"textSize"_s, u"extraLarge"_s);
        // The hint is asked for again on the same badge, so it has to be worked out from the
        // current text size and not kept from construction.
        QVERIFY(badge.sizeHint().width() > before);
    }

    void screenBarLayout()
    {
        // Neither widget gets a parent or is deleted here: the bar is relied on to take them over.
        auto *icon = new SymbolView(u"lightbulb"_s, 13, Theme::accent);
        auto *actions = new QLabel(u"acciones"_s);
        ScreenBar bar(u"Ideas"_s, icon, actions);
        bar.resize(600, 46);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.height(), 46);
        QCOMPARE(icon->geometry().left(), 44);
        // right() is the last pixel inside the widget, not the one after it: 600 wide less a
        // margin of 16 ends at 583.
        QCOMPARE(actions->geometry().right(), 600 - 16 - 1);
        QCOMPARE(bar.layout()->spacing(), 10);
        auto *title = bar.findChild<QLabel *>();
        // The actions are a QLabel as well, so the search could have returned them. The text
        // confirms that the title was found before its font and colour are read.
        QVERIFY(title && title->text() == u"Ideas"_s);
        QCOMPARE(title->font().pixelSize(), 15);
        QCOMPARE(title->font().weight(), QFont::DemiBold);
        QCOMPARE(title->palette().color(QPalette::WindowText), Theme::color(Theme::textStrong));
        const QImage image = bar.grab().toImage();
        // Rows count from 0, so 45 is the last row of the 46 pixel bar, where its border runs. The
        // middle column keeps clear of the icon and the actions.
        QCOMPARE(image.pixelColor(300, 45), Theme::color(Theme::border));
        // Title size and colour follow the settings.
        UserDefaults::standard().setValue(u"textSize"_s, u"normal"_s);
        // The title was 15 pixels before the test stored a text size, so "normal" is a real
        // change. It is read straight after the setting, with no event loop in between, so the
        // label has to update at once.
        QCOMPARE(title->font().pixelSize(), 13);
        UserDefaults::standard().setValue(u"appearance"_s, u"light"_s);
        QCOMPARE(title->palette().color(QPalette::WindowText).rgb() & 0xFFFFFFu, 0x161616u);
    }

    // In a sheet, Return in a field with its own action runs that action
    // alone; in a plain field it still presses the sheet's default button.
    void returnInAFieldStaysInTheField()
    {
        QDialog sheet;
        auto *layout = new QVBoxLayout(&sheet);
        auto *own = new QLineEdit(&sheet);
        auto *plain = new QLineEdit(&sheet);
        auto *done = new QPushButton(u"Listo"_s, &sheet);
        done->setDefault(true);
        layout->addWidget(own);
        layout->addWidget(plain);
        layout->addWidget(done);
        int ran = 0;
        // A QLineEdit lets Return travel on to its dialog after reporting it, and the dialog then
        // clicks its default button. The helper has to run the action and also keep the key from
        // going further.
        onFieldReturn(own, [&ran] { ++ran; });
        QSignalSpy pressed(done, &QPushButton::clicked);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        own->setFocus();
        QTest::keyClick(own, Qt::Key_Return);
        // Return and the keypad's Enter are separate keys to Qt, and a dialog answers both, so
        // each is pressed once.
        QTest::keyClick(own, Qt::Key_Enter);
        QCOMPARE(ran, 2);
        QCOMPARE(pressed.size(), 0);
        QVERIFY(sheet.isVisible());
        plain->setFocus();
        QTest::keyClick(plain, Qt::Key_Return);
        // The same spy now counts one click, which shows that the default button was live all
        // along and that the zero above was the field's doing.
        QCOMPARE(pressed.size(), 1);
    }

    void everySymbolDrawsTintedAndUnknownFallsBack()
    {
        const QStringList names = Symbols::names();
        // An empty list would let the loop below pass without checking anything.
        QVERIFY(names.size() > 100);
        const QColor tint(0x12, 0x9E, 0x68);
        for (const QString &name : names) {
            // The drawing is parsed on its own first, so a broken resource is told apart from a
            // symbol that is drawn in the wrong colour.
            QSvgRenderer renderer(Symbols::resourcePath(name));
            QVERIFY2(renderer.isValid(), qPrintable(name));
            const QImage image = Symbols::pixmap(name, 32, tint).toImage();
            int inked = 0;
            bool tinted = true;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Only solid pixels are compared: partly transparent ones on the edges can
                    // lose colour precision to rounding.
                    if (pixel.alpha() == 255) {
                        ++inked;
                        tinted = tinted && pixel.rgb() == tint.rgb();
                    }
                }
            }
            QVERIFY2(inked > 10 && tinted, qPrintable(name));
        }
        QVERIFY(Symbols::contains(u"square.text.square"));
        QVERIFY(!Symbols::contains(u"no.such.symbol"));
        // An unknown name still gives a usable path, the circle's, so contains() is the way to
        // tell that a symbol is missing.
        QCOMPARE(Symbols::resourcePath(u"no.such.symbol"), Symbols::resourcePath(u"circle"));
        // The view asks for slightly more than the symbol's size: 12 gives 14×14.
        QCOMPARE(SymbolView(u"plus"_s, 12, Theme::text).sizeHint(), QSize(14, 14));
    }
};

TAVORN_TEST_MAIN(SmallViewsTest)
#include "tst_smallviews.moc"
