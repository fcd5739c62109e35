// The spec tab bar driven by the mouse on a real window: each click shows
// its face and moves the underline under the clicked tab.
#include "AppearancePictures.h"
#include "ScreenFixture.h"
#include "TavornTest.h"
#include "WindowClicks.h"

#include "sketches/SpecTabBar.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

namespace {

// Whether the bar's bottom rows under the tab's label hold the underline.
bool underlined(SpecTabBar &bar, SpecTab tab)
{
    const QImage image = bar.grab().toImage();
    const QRect label = bar.button(tab)->geometry();
    const qreal ratio = image.devicePixelRatio();
    const QColor colour = image.pixelColor(int(label.center().x() * ratio), int((bar.height() - 1) * ratio));
    return colour == Theme::color(Theme::primary);
}

} // namespace

class SpecTabBarXvfbTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clicksChooseTheFace_data() { test::appearanceRows(); }
    void clicksChooseTheFace()
    {
        const test::PictureAppearance appearance;
        test::ScreenFixture s(PageKind::spec, u"Pago con tarjeta"_s);
        LocalPage page = s.stored();
        page.number = 7;
        s.f.state.store()->put(page);
        s.open();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        SpecTabBar &bar = *s.view->tabBar();
        QVERIFY(underlined(bar, SpecTab::document));
        QVERIFY(s.view->showsDetails());

        QVERIFY(clickAt(bar.button(SpecTab::figma)));
        QTRY_COMPARE(s.view->tab(), SpecTab::figma);
        QVERIFY(s.view->tabView());
        QVERIFY(!s.view->showsDetails());
        QVERIFY(underlined(bar, SpecTab::figma));
        QVERIFY(!underlined(bar, SpecTab::document));

        // A click on the label's edge, away from its text, counts too.
        StyledButton *sketches = bar.button(SpecTab::sketches);
        QVERIFY(clickAt(sketches, 1, QPoint(1, sketches->height() - 3)));
        QTRY_COMPARE(s.view->tab(), SpecTab::sketches);
        QVERIFY(underlined(bar, SpecTab::sketches));
        QVERIFY(appearance.save(bar, u"spectabbar"_s));

        QVERIFY(clickAt(bar.button(SpecTab::document)));
        QTRY_COMPARE(s.view->tab(), SpecTab::document);
        QVERIFY(!s.view->tabView());
        QVERIFY(s.view->showsDetails());
    }
};

TAVORN_TEST_MAIN(SpecTabBarXvfbTest)

#include "tst_spectabbar_xvfb.moc"
