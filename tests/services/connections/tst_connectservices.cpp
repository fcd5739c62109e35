// The connect screen, the service sheet and the cards: what they show for
// the selected product, where a click leads, and pictures in both
// appearances.
#include "AppearancePictures.h"
#include "StateFixture.h"
#include "TavornTest.h"

#include "app/SheetRequests.h"
#include "services/connections/ConnectFlow.h"
#include "services/connections/ConnectServicesModel.h"
#include "services/connections/ConnectServicesView.h"
#include "services/connections/ServiceCard.h"
#include "services/connections/ServiceCardLook.h"
#include "services/connections/ServiceSheet.h"
#include "services/connections/SquareServiceCard.h"
#include "services/metrics/MetricsState.h"
#include "start/ProjectState.h"
#include "ui/style/Theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

namespace {

// A product linked to GitHub and Supabase whose code also uses Vercel.
Product linkTwo(StateFixture &f)
{
    // This is a copy. The links set on it reach the state only through setProducts below, and a
    // test that changes the returned product has to store it again in the same way.
    Product product = f.openWithProduct(u"Alfa"_s);
    product.githubRepo = u"ana/alfa"_s;
    product.supabaseProjectRef = u"abcdefghijklmnopqrst"_s;
    product.supabaseProjectName = u"alfa-prod"_s;
    f.state.store()->setProducts({product});
    ProjectStatus status;
    // Vercel is the one detected service without a link, which makes it the one left to advise.
    status.detected = {Service::github, Service::vercel, Service::supabase};
    f.state.project().setProject(status);
    return product;
}

// Keeps the order of the model's cards, so comparing the result checks the order of the cards as
// well as which are connected.
QStringList connectedCards(const ConnectServicesModel &model)
{
    QStringList names;
    for (const ConnectServicesModel::Card &card : model.cards) {
        if (card.connected)
            names.append(card.service.id());
    }
    return names;
}

} // namespace

class ConnectServicesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without a product no service can be linked, so there is nothing to advise and opening a card
    // asks for the connect sheet.
    void withoutAProductEveryCardConnects()
    {
        StateFixture f;
        const ConnectServicesModel model = ConnectServicesModel::of(f.state);
        QVERIFY(model.advice.isEmpty());
        QCOMPARE(model.cards.size(), 10);
        QVERIFY(connectedCards(model).isEmpty());
        SquareServiceCard::open(f.state, Service::github);
        QCOMPARE(f.state.sheets().connecting(), Service::github);
    }

    // One function serves both kinds of card: a linked service changes the screen and a service
    // without a link requests the sheet.
    void linkedCardsOpenTheirScreenAndAdviceStopsAtThree()
    {
        StateFixture f;
        const Product product = linkTwo(f);
        ConnectServicesModel model = ConnectServicesModel::of(f.state);
        QCOMPARE(connectedCards(model), (QStringList{u"github"_s, u"supabase"_s}));
        QCOMPARE(model.advice.size(), 1);
        QCOMPARE(model.advice[0].service, Service::vercel);

        SquareServiceCard::open(f.state, Service::supabase);
        QCOMPARE(f.state.screen(), AppScreen::service(Service::supabase));
        // Checked before the next call, which does set a request; afterwards it could no longer be
        // seen that the linked card made none.
        QCOMPARE(f.state.sheets().connecting(), std::nullopt);
        SquareServiceCard::open(f.state, Service::vercel);
        QCOMPARE(f.state.sheets().connecting(), Service::vercel);

        ProjectStatus many;
        // None of these five is linked, so each is worth advising. The metrics state lists all
        // five and the model keeps the first three in this order: Vercel, Expo, PostHog.
        many.detected = {Service::vercel, Service::expo, Service::posthog, Service::stripe, Service::polar};
        f.state.project().setProject(many);
        // The model is a snapshot, so the new project status shows only after it is made again.
        model = ConnectServicesModel::of(f.state);
        QCOMPARE(f.state.metrics().serviceAdvice(product).size(), 5);
        QCOMPARE(model.advice.size(), 3);
        QCOMPARE(model.advice[2].service, Service::posthog);
    }

    // The screen follows a link made elsewhere, and an advice row connects.
    void theScreenFollowsTheProduct()
    {
        StateFixture f;
        Product product = linkTwo(f);
        ConnectServicesView view(f.state);
        const QList<SquareServiceCard *> cards = view.findChildren<SquareServiceCard *>();
        QCOMPARE(cards.size(), 10);
        // Cards are found by object name, which is the service's ID. The pointer is used again
        // after the product changes, so the view must update its cards in place; replacing them
        // would leave it dangling.
        SquareServiceCard *vercel = view.findChild<SquareServiceCard *>(u"vercel"_s);
        QVERIFY(!vercel->isConnected());
        QVERIFY(view.findChild<QWidget *>(u"advice.vercel"_s));

        product.vercelProjectID = u"prj_1"_s;
        // Changes the store behind the view's back, as a link made on another screen would.
        f.state.store()->setProducts({product});
        // The view may catch up only when events run, so this is retried instead of checked once.
        QTRY_VERIFY(vercel->isConnected());
        // A web now: analytics and payments come next.
        QTRY_VERIFY(view.findChild<QWidget *>(u"advice.posthog"_s));
        // Safe to check once, because the new advice has already been seen to arrive. Advice rows
        // are looked up by name every time, since they come and go with the advice.
        QVERIFY(!view.findChild<QWidget *>(u"advice.vercel"_s));
        QVERIFY(view.findChild<QWidget *>(u"advice.stripe"_s));
        view.findChild<QWidget *>(u"advice.posthog"_s)->findChild<QAbstractButton *>(u"connect"_s)->click();
        QCOMPARE(f.state.sheets().connecting(), Service::posthog);
    }

    // The first argument of square() is whether the service is linked, the second whether the
    // pointer is over the card. A linked card keeps its green border under the pointer and changes
    // only its fill, while an unlinked one turns to the accent colour.
    void cardLooks()
    {
        using Paint = ServiceCardLook::Paint;
        const ServiceCardLook linkedHover = ServiceCardLook::square(true, true);
        QCOMPARE(linkedHover.border, (Paint{Theme::green, 0.35}));
        QCOMPARE(linkedHover.fill, (Paint{Theme::hover, 1}));
        QCOMPARE(ServiceCardLook::square(false, true).border, (Paint{Theme::accent, 0.6}));
        QCOMPARE(ServiceCardLook::square(false, false).fill, (Paint{Theme::raised, 0.55}));
        // An offer has no fill of its own until the pointer is over it, which is not the same as a
        // transparent colour.
        QCOMPARE(ServiceCardLook::offer(false).fill, std::nullopt);
        QCOMPARE(ServiceCardLook::offer(true).status, (Paint{Theme::accent, 1}));
    }

    // Figma has a note of its own, since it reads the user's files; Stripe shows the general one.
    // Only the start of Figma's is compared, so the rest of its wording may change freely.
    void sheetNotes()
    {
        StateFixture f;
        ServiceSheet figma(f.state, Service::figma);
        QVERIFY(figma.findChild<QLabel *>(u"privacyNote"_s)->text().startsWith(u"Tavorn lee tus archivos"_s));
        ServiceSheet stripe(f.state, Service::stripe);
        QCOMPARE(stripe.findChild<QLabel *>(u"privacyNote"_s)->text(),
                 u"Tavorn solo lee. Lo que conectas al producto lo ven todos tus ordenadores; los permisos, en el "
                 u"llavero de cada ordenador."_s);
        QCOMPARE(stripe.findChild<QLabel *>(u"serviceName"_s)->text(), u"Stripe"_s);
    }

    void connectScreenPicture_data() { appearanceRows(); }
    void connectScreenPicture()
    {
        const PictureAppearance appearance;
        StateFixture f;
        // Gives the picture linked cards, unlinked cards and an advice row at once.
        linkTwo(f);
        ConnectServicesView view(f.state);
        view.resize(1100, 1080);
        view.show();
        // Waits for the window to be on screen, so the layout has settled before the picture is
        // taken.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(appearance.save(view, u"connectservices"_s));
    }

    // A flow on its token entry and on a loaded list, and both cards.
    void flowAndCardPictures_data() { appearanceRows(); }
    void flowAndCardPictures()
    {
        const PictureAppearance appearance;
        StateFixture f;
        f.openWithProduct();
        QWidget page;
        page.setFixedWidth(520);
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(30);
        auto *token = new ConnectFlow(f.state, &page);
        // Neither an account nor a list is given, so this flow stays at its first step and asks
        // for a token.
        ConnectFlowParameters entry;
        entry.service = Service::vercel;
        entry.tokenHint = u"Ponle un nombre como «Tavorn»."_s;
        entry.thing = u"el proyecto de la web"_s;
        token->setParameters(entry);
        column->addWidget(token);
        auto *list = new ConnectFlow(f.state, &page);
        ConnectFlowParameters listed;
        listed.service = Service::github;
        listed.account = u"@ana"_s;
        listed.accountOptional = true;
        listed.thing = u"el repositorio"_s;
        // Ends at once, since nothing is typed while the picture is taken.
        listed.manual = [](QString) -> QCoro::Task<void> { co_return; };
        listed.manualPlaceholder = u"o escribe dueño/repositorio"_s;
        listed.missingHint = ConnectFlowParameters::MissingHint{
            u"¿No sale un repositorio? Tu token solo ve los que elegiste al crearlo."_s, u"Añádelo al token"_s, QUrl()};
        // Captures nothing on purpose: a coroutine reads captures from the lambda object, which
        // may be gone by the time it resumes.
        listed.load = []() -> QCoro::Task<QList<ConnectFlowChoice>> {
            // One locked choice without a subtitle and one open choice with one, so both row
            // shapes are in the picture. The choose actions are left empty because no row is
            // clicked.
            co_return QList<ConnectFlowChoice>{{u"1"_s, u"ana/alfa"_s, std::nullopt, true, {}},
                                               {u"2"_s, u"ana/beta"_s, u"Cuenta personal"_s, false, {}}};
        };
        list->setParameters(listed);
        column->addWidget(list);
        auto *linked = new ConnectFlow(f.state, &page);
        // Starts as a copy of the listed flow, so what differs is only the account taken away and
        // the link added.
        ConnectFlowParameters done = listed;
        done.account.reset();
        done.accountOptional = false;
        done.connected = u"ana/alfa"_s;
        done.connectedLink = QUrl(u"https://github.com/ana/alfa"_s);
        linked->setParameters(done);
        column->addWidget(linked);
        column->addStretch(1);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The list is loaded by a coroutine, so the rows appear some time after show(). Grabbing
        // earlier would picture the flow without them.
        QTRY_VERIFY(list->findChild<QWidget *>(u"choice1"_s));
        // Each part at its own height, as a sheet sized by its content has it.
        QList<QImage> parts;
        for (QWidget *part : QList<QWidget *>{token, list, linked}) {
            // 472 is the page's width of 520 less its two margins of 24, so each part keeps the
            // width it has on the page.
            part->resize(472, part->sizeHint().height());
            parts.append(part->grab().toImage());
        }
        QWidget cardRow;
        auto *cards = new QHBoxLayout(&cardRow);
        cards->setContentsMargins(0, 0, 0, 0);
        cards->addWidget(new ServiceCard(f.state, Service::appstore, true, &cardRow));
        // Aligned to the top so that this card keeps its own height instead of being stretched to
        // match its taller neighbour in the row.
        cards->addWidget(new ServiceCard(f.state, Service::stripe, false, &cardRow), 0, Qt::AlignTop);
        // The row is never shown, so no window gives it a size. It is set by hand from the
        // layout's height at this width before grab() renders it.
        cardRow.resize(472, cards->totalHeightForWidth(472));
        parts.append(cardRow.grab().toImage());
        // Adds up in logical pixels: 24 above, then each part's height and a gap of 28. At a pixel
        // ratio of 2, a part 400 pixels high counts as 200 + 28 = 228. The last gap serves as the
        // bottom margin.
        int height = 24;
        for (const QImage &part : parts)
            height += part.height() / part.devicePixelRatio() + 28;
        // The image is allocated in device pixels and then told its ratio, so the painter below
        // can work in logical ones. The ratio of the first part is used for the whole picture,
        // which relies on the parts having been grabbed at the same ratio.
        QImage picture(QSize(520, height) * parts[0].devicePixelRatio(), QImage::Format_ARGB32);
        picture.setDevicePixelRatio(parts[0].devicePixelRatio());
        picture.fill(Theme::color(Theme::window));
        QPainter painter(&picture);
        int y = 24;
        for (const QImage &part : parts) {
            painter.drawImage(QPoint(24, y), part);
            // Must advance by the same steps as the height above, or the last part would be cut
            // off or leave a gap.
            y += part.height() / part.devicePixelRatio() + 28;
        }
        // The painter has to let go of the image before it is saved.
        painter.end();
        QVERIFY(appearance.save(picture, u"connectflow"_s));
    }
};

TAVORN_TEST_MAIN(ConnectServicesTest)
#include "tst_connectservices.moc"
