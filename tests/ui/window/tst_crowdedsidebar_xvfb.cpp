// The full sidebar of a product linked to every service, with an open area
// and older versions: every row whole, within reach of a real click, and
// the list scrolling with a scroll bar of its own. Its pictures are for a
// person to look at.
#include "AppearancePictures.h"
#include "StateFixture.h"
#include "TavornTest.h"
#include "WindowClicks.h"

#include "platform/Clock.h"
#include "services/metrics/MetricsConnection.h"
#include "services/metrics/MetricsState.h"
#include "services/production/ProductionState.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/window/Sidebar.h"

#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using namespace tavorn;
using test::centreShown;
using test::clickAt;
using test::missedAtCentre;

namespace {

// The shown button of that accessible name: the icon rail, hidden behind
// the full sidebar, has buttons of its own.
StyledButton *named(QWidget &root, const QString &accessibleName)
{
    for (StyledButton *button : root.findChildren<StyledButton *>()) {
        if (button->accessibleName() == accessibleName && button->isVisible())
            return button;
    }
    return nullptr;
}

StyledButton *row(QWidget &root, Service service)
{
    for (StyledButton *button : root.findChildren<StyledButton *>(u"produccion."_s + service.rawValue())) {
        if (button->isVisible())
            return button;
    }
    return nullptr;
}

// The texts of a row's labels, in their order.
QStringList texts(const QWidget *row)
{
    QStringList result;
    for (const QLabel *label : row->findChildren<QLabel *>())
        result.append(label->text());
    return result;
}

} // namespace

class CrowdedSidebarTest : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        test::StateFixture f;
        Product product = test::StateFixture::makeProduct(u"Tienda"_s);

        Fixture()
        {
            product.icon = QString();
            product.githubRepo = u"octo/tienda"_s;
            product.vercelProjectID = u"prj_1"_s;
            product.vercelProjectName = u"tienda-web"_s;
            product.expoAppID = u"app"_s;
            product.appStoreAppID = u"123"_s;
            product.playPackage = u"com.octo.tienda"_s;
            product.supabaseProjectRef = u"abcd"_s;
            product.figmaFiles = {{u"k1"_s, u"Pantallas"_s}};
            f.openStore({product});
            f.state.setSelectedProductID(product.id);
            for (const Service service : {Service::posthog, Service::stripe, Service::revenuecat, Service::polar}) {
                const QString name = MetricsConnection::key(service, product.id);
                f.keychain.save("key", name);
                f.defaults.setValue(
                    name, QJsonDocument(MetricsConnection{service.name(), u"77"_s, QString()}.toJson()).toJson());
            }
            const auto page = [this](PageKind kind, const QString &title, PageStatus status,
                                     std::optional<QString> area = std::nullopt) {
                LocalPage added = f.addPage(product.id, kind, title);
                added.status = status;
                added.area = area;
                f.state.store()->put(added);
                return added;
            };
            page(PageKind::spec, u"Entrada con correo"_s, PageStatus::design, u"Cuenta"_s);
            page(PageKind::decision, u"Sin contraseñas"_s, PageStatus::accepted, u"Cuenta"_s);
            page(PageKind::doc, u"Cómo entrar"_s, PageStatus::ready, u"Cuenta"_s);
            page(PageKind::spec, u"Cobro mensual"_s, PageStatus::build, u"Cobros"_s);
            page(PageKind::changelog, u"Versión 1.3"_s, PageStatus::draft);
            page(PageKind::changelog, u"Versión 1.2"_s, PageStatus::published);
            page(PageKind::changelog, u"Versión 1.1"_s, PageStatus::published);
            page(PageKind::changelog, u"Versión 1.0"_s, PageStatus::published);
            // Selecting a page of an area opens the area.
            f.state.setSelectedPageID(f.state.areaPages(u"Cuenta"_s).first().id);

            // What the services said a moment ago: the sidebar's loop keeps
            // it without asking again.
            ProductionSnapshot production;
            production.fetchedAt = f.clock.now();
            GitHubRelease release;
            release.tagName = u"v1.2.0"_s;
            production.gitHub = GitHubState{u"octo/tienda"_s, {}, {}, release, {}};
            production.vercel = VercelState{u"tienda-web"_s, {}};
            production.expo = ExpoState{u"@octo/tienda"_s, {}, {}, {}};
            production.appStore = AppStoreState{u"123"_s, u"Tienda"_s, {}, {}};
            production.play = GooglePlayState{u"com.octo.tienda"_s, {}};
            production.supabaseError = u"Sin conexión."_s;
            f.state.production().setProduction({{product.id, production}});
            MetricsSnapshot metrics;
            metrics.fetchedAt = f.clock.now();
            metrics.weeklyUsers = {{f.clock.now().addDays(-7), 1180}, {f.clock.now(), 1234}};
            for (const Service service : {Service::stripe, Service::revenuecat, Service::polar}) {
                MetricsRevenue revenue;
                revenue.mrr = 12345.5;
                revenue.currency = u"EUR"_s;
                metrics.revenue.insert(service, revenue);
            }
            f.state.metrics().setMetrics({{product.id, metrics}});
        }
    };

private Q_SLOTS:
    void crowdedSidebar_data() { test::appearanceRows(); }
    void crowdedSidebar()
    {
        const test::PictureAppearance appearance;
        Fixture x;
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Theme::color(Theme::window));
        window.setPalette(palette);
        auto *sidebar = new Sidebar(x.f.state, &window);
        window.resize(260, 640);
        sidebar->resize(260, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        sidebar->refresh();
        QCoreApplication::processEvents();
        QVERIFY(appearance.save(window, u"sidebar-crowded-top"_s));

        // The live version's name stays whole: its note gives way first.
        StyledButton *live = named(window, u"Versión 1.2"_s);
        QVERIFY(live);
        QCOMPARE(texts(live).first(), u"Versión 1.2"_s);
        QVERIFY(texts(live).last().startsWith(u"en"_s));

        // Each place is written whole, and the three payments services are
        // told apart.
        QStringList places;
        for (const Service service : Service::production()) {
            StyledButton *line = row(window, service);
            QVERIFY2(line, qPrintable(service.rawValue()));
            const QStringList shown = texts(line);
            QVERIFY(!shown.isEmpty());
            places.append(shown.first());
            for (const QLabel *label : line->findChildren<QLabel *>()) {
                if (label->text() == shown.first())
                    QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(shown.first()));
            }
        }
        QCOMPARE(places,
                 (QStringList{u"Código"_s, u"Web"_s, u"Apps"_s, u"App Store"_s, u"Google Play"_s, u"Base de datos"_s,
                              u"Analítica"_s, u"Stripe"_s, u"RevenueCat"_s, u"Polar"_s}));

        // More than fits: the list scrolls, and says so with a scroll bar.
        // The list's own scroll area (the hidden icon rail has one too).
        QScrollArea *scroll = nullptr;
        for (QScrollArea *each : sidebar->findChildren<QScrollArea *>()) {
            if (each->isVisible())
                scroll = each;
        }
        QVERIFY(scroll);
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QCOMPARE(test::unreachableButtons(&window), QStringList());

        // "Anteriores" is there to be clicked, and opens the older versions.
        StyledButton *older = named(window, u"Anteriores"_s);
        QVERIFY(older);
        scroll->ensureWidgetVisible(older);
        QCoreApplication::processEvents();
        QVERIFY(centreShown(older, &window));
        QCOMPARE(missedAtCentre(older), QString());
        QVERIFY(clickAt(older));
        QTRY_VERIFY(named(window, u"Versión 1.0"_s));
        StyledButton *oldest = named(window, u"Versión 1.0"_s);
        scroll->ensureWidgetVisible(oldest);
        QCoreApplication::processEvents();
        QVERIFY(centreShown(oldest, &window));
        QCOMPARE(missedAtCentre(oldest), QString());

        // The last service row too, at the very bottom.
        StyledButton *polar = row(window, Service::polar);
        scroll->ensureWidgetVisible(polar);
        QCoreApplication::processEvents();
        QVERIFY(centreShown(polar, &window));
        QCOMPARE(test::unreachableButtons(&window), QStringList());
        QVERIFY(appearance.save(window, u"sidebar-crowded-bottom"_s));
        QVERIFY(clickAt(polar));
        QTRY_COMPARE(x.f.state.screen(), AppScreen::service(Service::polar));
    }
};

TAVORN_TEST_MAIN(CrowdedSidebarTest)
#include "tst_crowdedsidebar_xvfb.moc"
