// Connecting a service as a person does, through the real widgets: the main
// window's connect screen opens a service's sheet and closes it with
// "Listo", and a connection flow takes a typed token with Return, lists what
// the account sees and links the clicked row. Registered under Xvfb and
// offscreen.
#include "StateFixture.h"
#include "TavornTest.h"
#include "WindowClicks.h"
#include "WindowKeys.h"

#include "app/SheetRequests.h"
#include "services/connections/ChoiceRow.h"
#include "services/connections/ConnectFlow.h"
#include "services/connections/ServiceSheet.h"
#include "services/connections/SquareServiceCard.h"
#include "ui/style/ThemeApplier.h"
#include "ui/window/MainView.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

namespace {

// QVERIFY returns from the function it stands in, so a failed check here ends the helper and marks
// the test failed, but the calling test carries on with its next line. The order matters: the null
// check has to come before isVisible() dereferences the pointer.
void click(QWidget *widget)
{
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    QVERIFY(clickAt(widget));
}

} // namespace

class ConnectServicesXvfbTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aCardOpensItsSheetAndListoClosesIt()
    {
        // Declared before the window, which is built on f.state: locals are destroyed in reverse
        // order, so the window goes first and the state outlives it.
        StateFixture f;
        ThemeApplier theme;
        Product product = f.openWithProduct(u"Alfa"_s);
        // product is a local copy, so the repository reaches the store only through setProducts
        // below. It is what makes GitHub a linked service for the last part of the test, while
        // Vercel stays unlinked.
        product.githubRepo = u"ana/alfa"_s;
        f.state.store()->setProducts({product});
        MainView window(f.state);
        window.resize(1200, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        f.state.show(AppScreen::connect());
        // The wait for existence comes first because the next line dereferences the result of
        // findChild, which is null until the card has been built.
        QTRY_VERIFY(window.findChild<SquareServiceCard *>(u"vercel"_s));
        QTRY_VERIFY(window.findChild<SquareServiceCard *>(u"vercel"_s)->isVisible());
        // isVisible() is also true for a widget scrolled out of its viewport, so the card is
        // brought into view before a click is aimed at it.
        window.findChild<QScrollArea *>(u"scroll"_s)
            ->ensureWidgetVisible(window.findChild<SquareServiceCard *>(u"vercel"_s));

        click(window.findChild<SquareServiceCard *>(u"vercel"_s));
        QTRY_COMPARE(f.state.sheets().connecting(), Service::vercel);
        QTRY_VERIFY(window.findChild<ServiceSheet *>());
        auto *sheet = window.findChild<ServiceSheet *>();
        QCOMPARE(sheet->service(), Service::vercel);
        QTRY_VERIFY(sheet->window()->isVisible());
        click(sheet->findChild<QPushButton *>(u"done"_s));
        QTRY_COMPARE(f.state.sheets().connecting(), std::nullopt);
        // The sheet is looked up again instead of through the pointer taken above, which may
        // dangle once the sheet has closed.
        QTRY_VERIFY(!window.findChild<ServiceSheet *>());

        // A linked service opens its screen, no sheet.
        click(window.findChild<SquareServiceCard *>(u"github"_s));
        QTRY_COMPARE(f.state.screen(), AppScreen::service(Service::github));
        QCOMPARE(f.state.sheets().connecting(), std::nullopt);
    }

    void aTokenTypedThenARowClicked()
    {
        StateFixture f;
        ThemeApplier theme;
        f.openWithProduct(u"Alfa"_s);
        // Set by hand, since no card is clicked here. The check for nullopt at the end then shows
        // that linking a row cleared it.
        f.state.sheets().setConnecting(Service::supabase);
        std::optional<QString> account;
        QStringList tokens, linked;
        ConnectFlow flow(f.state);
        // What a section does: new parameters whenever the account changes.
        std::function<ConnectFlowParameters()> parameters = [&] {
            ConnectFlowParameters p;
            p.service = Service::supabase;
            p.account = account;
            p.thing = u"el proyecto de producción"_s;
            // Stands in for a real connection: it records the token, changes the account and hands
            // the flow fresh parameters. With "sbp_123" typed, tokens becomes ["sbp_123"] and the
            // flow moves on to listing choices.
            p.connectAccount = [&](QString token) -> QCoro::Task<void> {
                tokens.append(token);
                account = u"1 proyecto"_s;
                flow.setParameters(parameters());
                co_return;
            };
            p.load = [&]() -> QCoro::Task<QList<ConnectFlowChoice>> {
                // A single choice, so the row to click is the one named "choice0". Its action only
                // notes "alfa-prod" in linked, which lets the test tell that the click ran it
                // once.
                co_return QList<ConnectFlowChoice>{
                    {u"ref"_s, u"alfa-prod"_s, u"eu-west-1 · Activo"_s, false, [&]() -> QCoro::Task<void> {
                         linked.append(u"alfa-prod"_s);
                         co_return;
                     }}};
            };
            return p;
        };
        flow.setParameters(parameters());
        flow.resize(520, 400);
        flow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flow));

        auto *token = flow.findChild<QLineEdit *>(u"token"_s);
        QVERIFY(token->isVisible());
        // typeText and pressKey are given no widget, so the window is made active and the field
        // focused before any key is sent. Without the focus check the keys could be sent too
        // early.
        QApplication::setActiveWindow(&flow);
        QVERIFY(clickAt(token));
        QTRY_VERIFY(token->hasFocus());
        typeText(u"sbp_123"_s);
        pressKey(Qt::Key_Return);
        QTRY_COMPARE(tokens, QStringList{u"sbp_123"_s});
        QTRY_VERIFY(token->text().isEmpty());
        QTRY_VERIFY(flow.findChild<ChoiceRow *>(u"choice0"_s));
        QTRY_VERIFY(flow.findChild<ChoiceRow *>(u"choice0"_s)->isVisible());
        click(flow.findChild<ChoiceRow *>(u"choice0"_s));
        QTRY_COMPARE(linked, QStringList{u"alfa-prod"_s});
        // Running the choice is not the end of the flow: it also clears the connecting service and
        // shows the screen of the service just linked.
        QTRY_COMPARE(f.state.sheets().connecting(), std::nullopt);
        QCOMPARE(f.state.screen(), AppScreen::service(Service::supabase));
    }
};

TAVORN_TEST_MAIN(ConnectServicesXvfbTest)
#include "tst_connectservices_xvfb.moc"
