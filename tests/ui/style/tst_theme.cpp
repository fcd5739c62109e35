/*
 * Checks how sizes, fonts and colours come out of two stored settings, the text size and the
 * appearance, and how a running application follows them. The tests write a setting to the shared
 * UserDefaults through store(), then ask Theme, TextSize or Appearance for the result. cleanup()
 * empties the defaults after each function and each data row, so a test that stores nothing sees
 * large text and dark colours. The last test adds a ThemeApplier and a followTheme() callback,
 * which must react to the same writes.
 */
#include "TavornTest.h"

#include "platform/UserDefaults.h"
#include "ui/style/Appearance.h"
#include "ui/style/TextSize.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeApplier.h"
#include "ui/style/ThemeFollower.h"

#include <QLabel>
#include <QProxyStyle>
#include <QStyle>

using namespace Qt::StringLiterals;

using namespace tavorn;

namespace {

// An invalid QVariant removes the key instead of writing it, so a data row can ask for the state
// in which nothing is stored.
void store(const QString &key, const QVariant &value)
{
    if (value.isValid())
        UserDefaults::standard().setValue(key, value);
    else
        UserDefaults::standard().remove(key);
}

// Drops the alpha byte, so that colours compare with plain 0xRRGGBB numbers. Opacity has to be
// checked apart, with alpha().
quint32 rgb(const QColor &color)
{
    return color.rgba() & 0xFFFFFFu;
}

} // namespace

class ThemeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { UserDefaults::standard().clear(); }

    // The expected pixels follow from a factor of 1 for normal, 1.15 for large and 1.3 for
    // extraLarge: 13 at large is 14.95, so 15, and 12 at extraLarge is 15.6, so 16.
    void scalesSizesByTheStoredTextSize_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("scaled");
        const QVariant none;
        QTest::newRow("default 9") << none << 9.0 << 10;
        QTest::newRow("default 10 (11.5 rounds up)") << none << 10.0 << 12;
        QTest::newRow("default 13") << none << 13.0 << 15;
        QTest::newRow("default 22") << none << 22.0 << 25;
        QTest::newRow("large 11") << QVariant(u"large"_s) << 11.0 << 13;
        QTest::newRow("extraLarge 15 (19.5 rounds up)") << QVariant(u"extraLarge"_s) << 15.0 << 20;
        QTest::newRow("extraLarge 12") << QVariant(u"extraLarge"_s) << 12.0 << 16;
        QTest::newRow("normal 13") << QVariant(u"normal"_s) << 13.0 << 13;
        // Rounding up would give -2 here; away from zero gives -3.
        QTest::newRow("normal halves away from zero") << QVariant(u"normal"_s) << -2.5 << -3;
        QTest::newRow("wrong case means large") << QVariant(u"Large"_s) << 13.0 << 15;
        QTest::newRow("unknown means large") << QVariant(u"enorme"_s) << 10.0 << 12;
        // The number is not taken as a factor: 15 times 1.3 is 19.5, which would give 20, while
        // large gives 17.25, so 17.
        QTest::newRow("a number means large") << QVariant(1.3) << 15.0 << 17;
    }

    void scalesSizesByTheStoredTextSize()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, size);
        QFETCH(int, scaled);
        store(TextSize::key(), stored);
        QCOMPARE(Theme::s(size), scaled);
        // A font needs a pixel size above zero, so it stops at 1 where s() goes on below: a size
        // of -2.5 at normal gives -3 from s() and 1 here.
        QCOMPARE(Theme::font(size).pixelSize(), std::max(1, scaled));
    }

    // Nothing is built again between the checks, so a size worked out once and kept would fail.
    // The same 15 gives 17 (from 17.25), then 20 (from 19.5), then 15.
    void readsTheTextSizeAtEveryCall()
    {
        QCOMPARE(Theme::s(15), 17);
        store(TextSize::key(), u"extraLarge"_s);
        QCOMPARE(Theme::s(15), 20);
        store(TextSize::key(), u"normal"_s);
        QCOMPARE(Theme::s(15), 15);
        QCOMPARE(Theme::font(Theme::TextStyle::callout).pixelSize(), 12);
    }

    // A failed parse is an empty optional, not a default. The fallback belongs to current(), which
    // gives dark both with nothing stored and with a name in the wrong case.
    void parsesOnlyExactStoredValues()
    {
        QCOMPARE(TextSize::fromRawValue(u"extraLarge"), std::optional<TextSize>(TextSize::extraLarge));
        QCOMPARE(TextSize::fromRawValue(u"ExtraLarge"), std::nullopt);
        QCOMPARE(Appearance::fromRawValue(u"light"), std::optional<Appearance>(Appearance::light));
        QCOMPARE(Appearance::fromRawValue(u"Dark"), std::nullopt);
        QCOMPARE(Appearance::fromRawValue(u""), std::nullopt);
        QCOMPARE(Appearance::current(), Appearance::dark);
        store(Appearance::key(), u"Light"_s);
        QCOMPARE(Appearance::current(), Appearance::dark);
        store(Appearance::key(), u"light"_s);
        QCOMPARE(Appearance::current(), Appearance::light);
    }

    void resolvesEveryPairAgainstTheAppearance_data()
    {
        QTest::addColumn<ColorPair>("pair");
        QTest::addColumn<quint32>("dark");
        QTest::addColumn<quint32>("light");
        // Qt Test wants each streamed value to be of its column's own type, and a bare 0x181818 is
        // an int. The lambda's parameters turn it into the quint32 that the columns hold.
        const auto row = [](const char *name, ColorPair pair, quint32 dark, quint32 light) {
            QTest::newRow(name) << pair << dark << light;
        };
        row("window", Theme::window, 0x181818, 0xF6F6F5);
        row("panel", Theme::panel, 0x1F1F1F, 0xFBFBFA);
        row("raised", Theme::raised, 0x2B2B2B, 0xFFFFFF);
        row("groupHeader", Theme::groupHeader, 0x222222, 0xF0F0EE);
        row("selected", Theme::selected, 0x333336, 0xE8E8E5);
        row("hover", Theme::hover, 0x2A2A2A, 0xEFEFED);
        row("border", Theme::border, 0x2B2B2B, 0xE5E5E2);
        row("borderStrong", Theme::borderStrong, 0x3C3C3C, 0xD5D5D1);
        row("card", Theme::card, 0x262626, 0xFFFFFF);
        row("cardHover", Theme::cardHover, 0x2E2E2E, 0xF7F7F5);
        row("dim", Theme::dim, 0x5A5A5A, 0xB4B4AF);
        row("textStrong", Theme::textStrong, 0xF3F3F3, 0x161616);
        row("text", Theme::text, 0xE0E0E0, 0x242424);
        row("textBody", Theme::textBody, 0xCCCCCC, 0x3A3A3A);
        row("textMuted", Theme::textMuted, 0xA0A0A0, 0x666664);
        row("textFaint", Theme::textFaint, 0x8B8B8B, 0x8A8A86);
        row("accent", Theme::accent, 0xF0A445, 0xD9851F);
        row("onAccent is fixed", Theme::onAccent, 0x181818, 0x181818);
        row("primary", Theme::primary, 0xECE8E1, 0x1F1F1F);
        row("onPrimary", Theme::onPrimary, 0x1A1A1A, 0xF6F6F5);
        row("primaryNS", Theme::primaryNS, 0xECE8E1, 0x1F1F1F);
        row("onPrimaryNS", Theme::onPrimaryNS, 0x1A1A1A, 0xF6F6F5);
        row("green", Theme::green, 0x4CB782, 0x2F9E68);
        row("red", Theme::red, 0xEB5757, 0xD93F3F);
        row("bits above 24 ignored", (ColorPair{0xFF4CB782, 0x012F9E68}), 0x4CB782, 0x2F9E68);
    }

    // Takes one pair through four states of the setting: absent, light, dark and unknown. The
    // colour is asked for anew after each write, and an unknown name gives dark just as an absent
    // key does.
    void resolvesEveryPairAgainstTheAppearance()
    {
        QFETCH(ColorPair, pair);
        QFETCH(quint32, dark);
        QFETCH(quint32, light);
        QCOMPARE(rgb(Theme::color(pair)), dark); // nothing stored: dark
        QCOMPARE(Theme::color(pair).alpha(), 255);
        store(Appearance::key(), u"light"_s);
        QCOMPARE(rgb(Theme::color(pair)), light);
        store(Appearance::key(), u"dark"_s);
        QCOMPARE(rgb(Theme::color(pair)), dark);
        store(Appearance::key(), u"sepia"_s);
        QCOMPARE(rgb(Theme::color(pair)), dark);
    }

    void resolvesTints()
    {
        // The appearance is an argument here, so both colours can be had without storing anything.
        const Tint own = Tint::pair({0x8B93FF, 0x5B63E0});
        QCOMPARE(rgb(Theme::color(own, Appearance::dark)), 0x8B93FFu);
        QCOMPARE(rgb(Theme::color(own, Appearance::light)), 0x5B63E0u);
        // The secondary named colour is the theme's secondary text.
        const Tint secondary = Tint::system(SystemColor::secondary);
        QCOMPARE(Theme::color(secondary, Appearance::light), Theme::color(Theme::textMuted, Appearance::light));
        // The exact shades are left open: each named colour only has to be opaque and to differ
        // between dark and light.
        for (SystemColor named : {SystemColor::orange, SystemColor::green, SystemColor::blue, SystemColor::red}) {
            const QColor dark = Theme::color(Tint::system(named), Appearance::dark);
            QVERIFY(dark.isValid() && dark.alpha() == 255);
            QVERIFY(dark != Theme::color(Tint::system(named), Appearance::light));
        }
        // A fixed colour ignores the appearance.
        store(Appearance::key(), u"light"_s);
        QCOMPARE(rgb(Theme::hex(0x2F9E68)), 0x2F9E68u);
        QCOMPARE(rgb(Theme::hex(0xAA2F9E68)), 0x2F9E68u);
    }

    void applierFollowsTheSettings()
    {
        // Stored before the applier is made, so the first checks show what it applies on its own,
        // before any setting changes.
        store(Appearance::key(), u"light"_s);
        ThemeApplier applier;
        QVERIFY(qobject_cast<QProxyStyle *>(QApplication::style()));
        QCOMPARE(qobject_cast<QProxyStyle *>(QApplication::style())->baseStyle()->name().toLower(), u"fusion"_s);
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 300);
        QCOMPARE(rgb(QApplication::palette().color(QPalette::Window)), 0xF6F6F5u);
        QCOMPARE(QApplication::font().pixelSize(), 15);

        QWidget window;
        auto *label = new QLabel(u"Título"_s, &window);
        int restyles = 0;
        // The callback runs once within this call and again on later changes. It captures the
        // label and the counter by reference, so both must outlive the changes made below.
        followTheme(label, [&] {
            ++restyles;
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Theme::color(Theme::textStrong));
            label->setPalette(palette);
            label->setFont(Theme::font(13, QFont::DemiBold));
        });
        QCOMPARE(restyles, 1);
        QCOMPARE(rgb(label->palette().color(QPalette::WindowText)), 0x161616u);

        // No turn of the event loop comes between this write and the checks: the application's
        // palette and the label must both be up to date when store() returns.
        store(Appearance::key(), u"dark"_s);
        QCOMPARE(rgb(QApplication::palette().color(QPalette::Window)), 0x181818u);
        QCOMPARE(rgb(QApplication::palette().color(QPalette::Text)), 0xE0E0E0u);
        QCOMPARE(rgb(label->palette().color(QPalette::WindowText)), 0xF3F3F3u);
        // A lower bound: the first run and at least one for the change, with more than one run per
        // change allowed.
        QVERIFY(restyles >= 2);

        // The text size reaches the same callback as the appearance: 13 at extraLarge is 16.9, so
        // 17.
        store(TextSize::key(), u"extraLarge"_s);
        QCOMPARE(QApplication::font().pixelSize(), 17);
        QCOMPARE(label->font().pixelSize(), 17);

        // palette() goes by its argument and not by the stored setting, which is dark at this
        // point. Disabled text takes the light shade of Theme::dim.
        const QPalette light = ThemeApplier::palette(Appearance::light);
        QCOMPARE(rgb(light.color(QPalette::Disabled, QPalette::WindowText)), 0xB4B4AFu);
        QCOMPARE(rgb(light.color(QPalette::Button)), 0xFFFFFFu);
    }
};

TAVORN_TEST_MAIN(ThemeTest)
#include "tst_theme.moc"
