// The sidebar's production block: each service's status line from its part
// of the snapshot, and the two faces drawn from them.
#include "AppearancePictures.h"
#include "BlockingWait.h"
#include "StateFixture.h"
#include "TavornTest.h"

#include "services/production/SidebarProduction.h"
#include "ui/style/StyledButton.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavorn;
using test::appearanceRows;
using test::PictureAppearance;
using test::StateFixture;
using Level = ProductionAlert::Level;
using Line = SidebarProductionLine;

Q_DECLARE_METATYPE(std::optional<ProductionAlert::Level>)

namespace {

const QDateTime now = QDateTime::fromMSecsSinceEpoch(1716206400000LL, Qt::UTC);

VercelDeployment deployment(const QString &state)
{
    VercelDeployment deployment;
    deployment.uid = u"dpl_"_s + state;
    deployment.state = state;
    return deployment;
}

ExpoBuild build(const QString &id, const QString &platform, const QString &status, int age,
                std::optional<QString> version = u"1.4.0"_s)
{
    return ExpoBuild{id,           platform,          status,       version,     u"7"_s, std::nullopt,
                     std::nullopt, now.addSecs(-age), std::nullopt, std::nullopt};
}

AppStoreVersion version(const QString &number, const QString &platform, const QString &state)
{
    return AppStoreVersion{u"v"_s + number, number, platform, state, now};
}

GooglePlayTrack track(const QString &name, const QString &release, const QString &status,
                      std::optional<double> fraction = std::nullopt)
{
    return GooglePlayTrack{name, {GooglePlayRelease{release, std::nullopt, status, fraction}}};
}

// The snapshot of one named case of the table below, and its service.
std::pair<Service, ProductionSnapshot> lineCase(const QString &name)
{
    ProductionSnapshot s;
    s.fetchedAt = now;
    GitHubState gitHub{u"octo/app"_s, {}, {}, std::nullopt, {}};
    const auto release = [] {
        GitHubRelease release;
        release.tagName = u"v2.0"_s;
        release.publishedAt = now;
        return release;
    };
    if (name == u"github: failed read")
        s.gitHubError = u"Sin conexión."_s;
    else if (name == u"github: no release")
        s.gitHub = gitHub;
    else if (name == u"github: failing check") {
        gitHub.latestRelease = release();
        gitHub.checks = {{u"a"_s, u"in_progress"_s, std::nullopt, std::nullopt},
                         {u"b"_s, u"completed"_s, u"timed_out"_s, std::nullopt}};
        s.gitHub = gitHub;
    } else if (name == u"github: running check") {
        gitHub.latestRelease = release();
        gitHub.checks = {{u"a"_s, u"queued"_s, std::nullopt, std::nullopt}};
        s.gitHub = gitHub;
    }
    if (name.startsWith(u"github"))
        return {Service::github, s};

    if (name == u"vercel: nothing deployed")
        s.vercel = VercelState{u"web"_s, {}};
    else if (name == u"vercel: newest failed")
        s.vercel = VercelState{u"web"_s, {deployment(u"ERROR"_s), deployment(u"READY"_s)}};
    else if (name == u"vercel: building")
        s.vercel = VercelState{u"web"_s, {deployment(u"BUILDING"_s), deployment(u"READY"_s)}};
    else if (name == u"vercel: live")
        s.vercel = VercelState{u"web"_s, {deployment(u"CANCELED"_s), deployment(u"READY"_s)}};
    else if (name == u"vercel: none ready")
        s.vercel = VercelState{u"web"_s, {deployment(u"CANCELED"_s)}};
    if (name.startsWith(u"vercel"))
        return {Service::vercel, s};

    ExpoState expo{u"@ana/tienda"_s, {}, {}, {}};
    if (name == u"expo: submitted") {
        expo.builds = {build(u"b1"_s, u"IOS"_s, u"FINISHED"_s, 100)};
        expo.submissions = {ExpoSubmission{u"s1"_s, u"ANDROID"_s, u"FINISHED"_s, now, std::nullopt,
                                           ExpoSubmission::Built{u"1.3.0"_s, u"6"_s}}};
    } else if (name == u"expo: newest android failed") {
        expo.builds = {build(u"b1"_s, u"ANDROID"_s, u"FINISHED"_s, 100, u"1.2.0"_s),
                       build(u"b2"_s, u"ANDROID"_s, u"ERRORED"_s, 10, u"1.3.0"_s),
                       build(u"b3"_s, u"IOS"_s, u"FINISHED"_s, 50, std::nullopt)};
    } else if (name == u"expo: building") {
        expo.builds = {build(u"b1"_s, u"IOS"_s, u"ERRORED"_s, 100), build(u"b2"_s, u"IOS"_s, u"IN_QUEUE"_s, 10)};
    }
    if (name.startsWith(u"expo")) {
        s.expo = expo;
        return {Service::expo, s};
    }

    AppStoreState store{u"123"_s, u"Tienda"_s, {}, {}};
    if (name == u"appstore: rejected")
        store.versions = {version(u"2.0"_s, u"IOS"_s, u"REJECTED"_s), version(u"1.9"_s, u"IOS"_s, u"READY_FOR_SALE"_s)};
    else if (name == u"appstore: approved on the second platform")
        store.versions = {version(u"2.0"_s, u"IOS"_s, u"READY_FOR_SALE"_s),
                          version(u"1.1"_s, u"MAC_OS"_s, u"PENDING_DEVELOPER_RELEASE"_s)};
    else if (name == u"appstore: live")
        store.versions = {version(u"2.0"_s, u"IOS"_s, u"READY_FOR_SALE"_s)};
    else if (name == u"appstore: never published")
        store.versions = {version(u"1.0"_s, u"IOS"_s, u"PREPARE_FOR_SUBMISSION"_s)};
    if (name.startsWith(u"appstore")) {
        s.appStore = store;
        return {Service::appstore, s};
    }

    GooglePlayState play{u"com.ana.tienda"_s, {}};
    if (name == u"play: a quarter")
        play.tracks = {track(u"production"_s, u"2.0"_s, u"inProgress"_s, 0.25)};
    else if (name == u"play: halted in beta")
        play.tracks = {track(u"production"_s, u"2.0"_s, u"completed"_s), track(u"beta"_s, u"2.1"_s, u"halted"_s)};
    else if (name == u"play: test tracks only")
        play.tracks = {track(u"internal"_s, u"0.9"_s, u"completed"_s)};
    if (name.startsWith(u"play")) {
        s.play = play;
        return {Service::googleplay, s};
    }

    SupabaseState supabase;
    supabase.project = SupabaseProject{u"abcd"_s, u"tienda-db"_s, std::nullopt, u"ACTIVE_HEALTHY"_s};
    if (name == u"supabase: paused")
        supabase.project.status = u"PAUSED"_s;
    else if (name == u"supabase: unhealthy")
        supabase.services = {SupabaseServiceHealth{u"auth"_s, u"UNHEALTHY"_s, std::nullopt}};
    s.supabase = supabase;
    return {Service::supabase, s};
}

struct Linked
{
    StateFixture f;
    Product product;

    explicit Linked(const std::function<void(Product &)> &links = {})
    {
        product = StateFixture::makeProduct(u"Tienda"_s);
        if (links)
            links(product);
        f.openStore({product});
        f.state.setSelectedProductID(product.id);
    }

    void link(const std::function<void(Product &)> &change)
    {
        change(product);
        f.state.store()->setProducts({product});
    }

    void store(const ProductionSnapshot &snapshot)
    {
        ProductionState::SnapshotByProduct snapshots;
        snapshots.insert(product.id, snapshot);
        f.state.production().setProduction(snapshots);
    }
};

void linkAll(Product &p)
{
    p.githubRepo = u"octo/tienda"_s;
    p.vercelProjectID = u"prj_1"_s;
    p.vercelProjectName = u"tienda-web"_s;
    p.expoAppID = u"app"_s;
    p.appStoreAppID = u"123"_s;
    p.playPackage = u"com.octo.tienda"_s;
    p.supabaseProjectRef = u"abcd"_s;
}

ProductionSnapshot wholeSnapshot()
{
    ProductionSnapshot s;
    s.fetchedAt = now;
    for (const QString &name : {u"github: failing check"_s, u"vercel: live"_s, u"expo: submitted"_s,
                                u"appstore: rejected"_s, u"play: a quarter"_s}) {
        const ProductionSnapshot part = lineCase(name).second;
        s.gitHub = s.gitHub ? s.gitHub : part.gitHub;
        s.vercel = s.vercel ? s.vercel : part.vercel;
        s.expo = s.expo ? s.expo : part.expo;
        s.appStore = s.appStore ? s.appStore : part.appStore;
        s.play = s.play ? s.play : part.play;
    }
    s.supabaseError = u"Supabase ha respondido con un error (500)."_s;
    return s;
}

QStringList buttonNames(const QWidget &block)
{
    QStringList names;
    for (const QAbstractButton *button : block.findChildren<QAbstractButton *>()) {
        if (button->objectName().startsWith(u"produccion."_s) && button->isVisibleTo(&block))
            names.append(button->objectName());
    }
    return names;
}

} // namespace

class SidebarProductionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aServiceLineSaysWhereItStands_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<std::optional<Level>>("level");
        QTest::addColumn<QString>("help");
        const auto row = [](const char *name, const QString &value, std::optional<Level> level, const QString &help) {
            QTest::newRow(name) << value << level << help;
        };
        row("github: failed read", u"revisar"_s, Level::warn, u"Sin conexión."_s);
        row("github: no release", u"sin releases"_s, Level::good, u"octo/app"_s);
        row("github: failing check", u"v2.0"_s, Level::bad, u"octo/app"_s);
        row("github: running check", u"v2.0"_s, Level::info, u"octo/app"_s);
        row("vercel: nothing deployed", u"sin desplegar"_s, Level::warn, u"web"_s);
        row("vercel: newest failed", u"ha fallado"_s, Level::bad, u"web"_s);
        row("vercel: building", u"desplegando"_s, Level::info, u"web"_s);
        row("vercel: live", u"en línea"_s, Level::good, u"web"_s);
        row("vercel: none ready", u"sin desplegar"_s, Level::warn, u"web"_s);
        row("expo: nothing", u"sin builds"_s, Level::warn, u"@ana/tienda"_s);
        row("expo: submitted", u"1.3.0"_s, Level::good, u"@ana/tienda"_s);
        row("expo: newest android failed", u"1.3.0"_s, Level::bad, u"@ana/tienda"_s);
        row("expo: building", u"1.4.0"_s, Level::info, u"@ana/tienda"_s);
        row("appstore: rejected", u"rechazada"_s, Level::bad, u"Tienda"_s);
        row("appstore: approved on the second platform", u"aprobada"_s, Level::warn, u"Tienda"_s);
        row("appstore: live", u"2.0"_s, Level::good, u"Tienda"_s);
        row("appstore: never published", u"sin publicar"_s, Level::warn, u"Tienda"_s);
        row("play: a quarter", u"2.0 · 25 %"_s, Level::info, u"com.ana.tienda"_s);
        row("play: halted in beta", u"2.0"_s, Level::bad, u"com.ana.tienda"_s);
        row("play: test tracks only", u"sin publicar"_s, Level::warn, u"com.ana.tienda"_s);
        row("supabase: healthy", u"activo"_s, Level::good, u"tienda-db"_s);
        row("supabase: paused", u"en pausa"_s, Level::warn, u"tienda-db"_s);
        row("supabase: unhealthy", u"activo"_s, Level::bad, u"tienda-db"_s);
    }

    void aServiceLineSaysWhereItStands()
    {
        QFETCH(QString, value);
        QFETCH(std::optional<Level>, level);
        QFETCH(QString, help);
        const auto [service, snapshot] = lineCase(QString::fromLatin1(QTest::currentDataTag()));
        const Line line = SidebarProductionLines::line(service, snapshot);
        QCOMPARE(line.service, service);
        QCOMPARE(line.value, value);
        QCOMPARE(line.level, level);
        QCOMPARE(line.help, help);
    }

    void aServiceNotReadYetIsBeingRead()
    {
        for (const Service service : {Service::github, Service::supabase}) {
            const Line line = SidebarProductionLines::line(service, std::nullopt);
            QCOMPARE(line.value, u"…"_s);
            QCOMPARE(line.level, std::nullopt);
            QCOMPARE(line.help, u"Leyendo "_s + service.name() + u"…"_s);
        }
        // Linked after the snapshot was read: being read too.
        QCOMPARE(SidebarProductionLines::line(Service::vercel, lineCase(u"github: no release"_s).second).value, u"…"_s);
    }

    void aMetricsLineShowsItsFigure()
    {
        using SidebarProductionLines::metricsLine;
        QCOMPARE(metricsLine(Service::posthog, std::nullopt).help, u"Leyendo PostHog…"_s);
        MetricsSnapshot metrics;
        Line posthog = metricsLine(Service::posthog, metrics);
        QCOMPARE(posthog.value, u"sin datos"_s);
        QCOMPARE(posthog.level, Level::good);
        QCOMPARE(posthog.label, u"Analítica"_s);
        metrics.weeklyUsers = {MetricsPoint{now.addDays(-7), 12}, MetricsPoint{now, 41.9}};
        QCOMPARE(metricsLine(Service::posthog, metrics).value, u"41 esta semana"_s);
        // A count without a whole form is no figure at all.
        for (const double count : {qQNaN(), qInf(), 9223372036854775808.0}) {
            metrics.weeklyUsers.last().value = count;
            QCOMPARE(metricsLine(Service::posthog, metrics).value, u"—"_s);
        }
        const Line unread = metricsLine(Service::stripe, metrics);
        QCOMPARE(unread.value, u"…"_s);
        QCOMPARE(unread.level, std::nullopt);
        QCOMPARE(unread.help, u"Stripe"_s);
        MetricsRevenue revenue;
        revenue.mrr = 1200;
        revenue.currency = u"EUR"_s;
        metrics.revenue.insert(Service::stripe, revenue);
        const Line stripe = metricsLine(Service::stripe, metrics);
        QCOMPARE(stripe.value, revenue.mrrText() + u" / mes"_s);
        QCOMPARE(stripe.help, u"MRR en Stripe"_s);
        QCOMPARE(stripe.label, u"Pagos"_s);
        metrics.errors.insert(Service::polar, u"Polar no acepta la clave."_s);
        QCOMPARE(metricsLine(Service::polar, metrics),
                 SidebarProductionLines::problem(Service::polar, u"Polar no acepta la clave."_s));
    }

    void onlyLinkedServicesHaveLines()
    {
        Linked x([](Product &p) {
            p.supabaseProjectRef = u"abcd"_s;
            p.githubRepo = u"octo/app"_s;
            p.vercelProjectName = u"web"_s; // a name without its id is no link
        });
        const QList<Line> lines = SidebarProduction::faceOf(x.f.state).lines;
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].label, u"Código"_s);
        QCOMPARE(lines[1].label, u"Base de datos"_s);
    }

    void theFullBlockOpensEachServiceScreen()
    {
        Linked x(linkAll);
        x.store(wholeSnapshot());
        SidebarProduction block(x.f.state, false);
        QCOMPARE(buttonNames(block),
                 (QStringList{u"produccion.github"_s, u"produccion.vercel"_s, u"produccion.expo"_s,
                              u"produccion.appstore"_s, u"produccion.googleplay"_s, u"produccion.supabase"_s}));
        block.findChild<QAbstractButton *>(u"produccion.supabase"_s)->click();
        QTRY_COMPARE(x.f.state.screen(), AppScreen::service(Service::supabase));
        QTRY_COMPARE(block.face().selected, std::optional<Service>(Service::supabase));
        auto *supabase = block.findChild<QAbstractButton *>(u"produccion.supabase"_s);
        QVERIFY(supabase->toolTip().contains(u"Supabase ha respondido con un error (500)."_s));
        QCOMPARE(supabase->accessibleName(), u"Base de datos: revisar"_s);
    }

    void outsideTextIsShownAsWritten()
    {
        Linked x([](Product &p) { p.githubRepo = u"octo/app"_s; });
        ProductionSnapshot s;
        s.gitHubError = u"<b>no</b> & <a href=\"https://x\">y</a>"_s;
        x.store(s);
        SidebarProduction block(x.f.state, true);
        const QString tip = block.findChild<QAbstractButton *>(u"produccion.github"_s)->toolTip();
        QVERIFY(!tip.contains(u"<b>"_s));
        QVERIFY(tip.contains(u"&lt;b&gt;no&lt;/b&gt;"_s));
    }

    void withoutLinksOnlyConnectingIsOffered()
    {
        Linked x;
        SidebarProduction full(x.f.state, false);
        QCOMPARE(buttonNames(full), QStringList{u"produccion.conectar"_s});
        QVERIFY(full.findChildren<QAbstractButton *>().size() == 1); // no plus in the header
        full.findChild<QAbstractButton *>(u"produccion.conectar"_s)->click();
        QTRY_COMPARE(x.f.state.screen(), AppScreen::connect());
        SidebarProduction rail(x.f.state, true);
        QCOMPARE(buttonNames(rail), QStringList{u"produccion.conectar"_s});
        // No product: nothing at all.
        x.f.state.setSelectedProductID(std::nullopt);
        QTRY_VERIFY(!full.face().hasProduct);
        QCOMPARE(buttonNames(full), QStringList());
    }

    void pictures_data() { appearanceRows(); }
    void pictures()
    {
        const PictureAppearance appearance;
        Linked x(linkAll);
        x.store(wholeSnapshot());
        x.f.state.show(AppScreen::service(Service::vercel));
        QWidget page;
        auto *row = new QHBoxLayout(&page);
        row->setContentsMargins(0, 0, 0, 0);
        auto *sidebar = new QWidget(&page);
        sidebar->setFixedWidth(260);
        auto *column = new QVBoxLayout(sidebar);
        column->setContentsMargins(8, 8, 8, 8);
        column->addStretch(1);
        column->addWidget(new SidebarProduction(x.f.state, false, sidebar));
        row->addWidget(sidebar);
        auto *rail = new QWidget(&page);
        rail->setFixedWidth(72);
        auto *railColumn = new QVBoxLayout(rail);
        railColumn->addStretch(1);
        railColumn->addWidget(new SidebarProduction(x.f.state, true, rail), 0, Qt::AlignHCenter);
        row->addWidget(rail);
        page.resize(332, 330);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(appearance.save(page, u"sidebarproduction"_s));
    }
};

TAVORN_TEST_MAIN(SidebarProductionTest)
#include "tst_sidebarproduction.moc"
