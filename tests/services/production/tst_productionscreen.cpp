// The production screen: what it shows for the selected product and its
// snapshot, its side column and history, its buttons, the read it asks for,
// and pictures wide and narrow.
#include "AppearancePictures.h"
#include "GitHubStub.h"
#include "PaintWait.h"
#include "ProductionScreenData.h"
#include "ReleaseServices.h"
#include "StateFixture.h"
#include "TavornTest.h"

#include "app/SheetRequests.h"
#include "github/GitHubFeature.h"
#include "platform/RelativeDate.h"
#include "services/connections/ConnectionsState.h"
#include "services/production/EventRow.h"
#include "services/production/ProductionCard.h"
#include "services/production/ProductionLowerView.h"
#include "services/production/ProductionScreenModel.h"
#include "services/production/ProductionState.h"
#include "services/production/ProductionTile.h"
#include "services/production/ProductionView.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::test::screen;

namespace {

using Side = ProductionSideModel;

// A state with one selected product linked to GitHub, Vercel, Supabase and Google Play, and with
// Expo left unlinked for the tests that need a service without a link. Most checks need no
// network: show stores a snapshot built by hand and model computes the screen from it.
struct Screen
{
    StateFixture f;
    Product product;

    Screen()
    {
        // The sample data counts its dates back from now(), so the clock is set to the same moment
        // before anything else. Ages then come out the same on any day the tests run.
        f.clock.setNow(now());
        product = f.openWithProduct(u"Alfa"_s);
        product.githubRepo = u"ana/alfa"_s;
        product.vercelProjectID = u"prj_1"_s;
        product.vercelProjectName = u"alfa-web"_s;
        product.supabaseProjectRef = u"abcdefghijklmnopqrst"_s;
        product.supabaseProjectName = u"alfa-prod"_s;
        product.playPackage = u"com.ana.alfa"_s;
        // The fields were set on a local copy, so they reach the state with this call. It also
        // leaves this product as the single one in the store.
        f.state.store()->setProducts({product});
    }

    // Replaces the whole map, so whatever was stored before is gone, including what a view has
    // read. Changing the snapshot afterwards has no effect until show is called again.
    void show(const ProductionSnapshot &snapshot)
    {
        ProductionState::SnapshotByProduct all;
        all.insert(product.id, snapshot);
        f.state.production().setProduction(all);
    }

    // Computes a new model from the state as it is now. A model taken earlier does not follow
    // later changes, so tests ask again after each show.
    ProductionScreenModel model(Service service) const { return ProductionScreenModel::of(f.state, service); }

    // A spec numbered 12, as downloaded.
    QUuid addSpec(int number, const QString &title)
    {
        LocalPage page = f.addPage(product.id, PageKind::spec, title);
        // The page is created first and numbered afterwards, so it has to be put in the store a
        // second time for the number to count.
        page.number = number;
        f.state.store()->put(page);
        return page.id;
    }
};

// A snapshot that was taken three minutes ago and holds nothing. It lets a test tell a finished
// read without findings from no read at all, and tests add the services they need.
ProductionSnapshot read()
{
    ProductionSnapshot snapshot;
    snapshot.fetchedAt = ago(180);
    return snapshot;
}

// As in GitHub's API, there are two authors: the one inside the commit carries the name and date,
// and the outer one carries the account's login.
QJsonObject commitJson(const QString &sha, const QString &message, const QDateTime &date)
{
    return {{u"sha"_s, sha},
            {u"html_url"_s, u"https://github.com/ana/alfa/commit/"_s + sha},
            {u"commit"_s,
             QJsonObject{{u"message"_s, message},
                         {u"author"_s, QJsonObject{{u"name"_s, u"Ana"_s}, {u"date"_s, date.toString(Qt::ISODate)}}}}},
            {u"author"_s, QJsonObject{{u"login"_s, u"ana"_s}}}};
}

// The body is null and not an empty string, as GitHub sends it for a pull request without a
// description.
QJsonObject pullJson(int number, const QString &title, const QString &branch, bool draft, const QDateTime &created)
{
    return {{u"number"_s, number},
            {u"title"_s, title},
            {u"body"_s, QJsonValue::Null},
            {u"state"_s, u"open"_s},
            {u"html_url"_s, u"https://github.com/ana/alfa/pull/"_s + QString::number(number)},
            {u"labels"_s, QJsonArray()},
            {u"head"_s, QJsonObject{{u"ref"_s, branch}}},
            {u"created_at"_s, created.toString(Qt::ISODate)},
            {u"draft"_s, draft},
            {u"user"_s, QJsonObject{{u"login"_s, u"ana"_s}}}};
}

// The repository as the stand-in serves it: five commits since v1.4.0, a
// failing check on the newest, and three open pull requests.
QJsonObject gitHubFixture()
{
    QJsonArray commits;
    const QStringList messages{
        u"Cobra con tarjeta guardada"_s, u"Arregla el menú en móvil"_s, u"Sube la versión de la API"_s,
        u"Texto de la portada"_s,        u"Limpia estilos"_s,           u"Prepara el release"_s};
    // The index starts the sha, so the newest commit is 0abcdef0123456789, the key its check runs
    // are filed under below. Commits are two hours apart, from 1800 s to 37800 s ago.
    for (int index = 0; index < messages.size(); ++index)
        commits.append(commitJson(u"%1abcdef0123456789"_s.arg(index), messages[index], ago(1800 + index * 7200)));
    // Published 36600 s ago, between the fifth commit at 30600 s and the sixth at 37800 s. That
    // gives the five commits since the release which the tile reports, so changing either spacing
    // changes that text.
    QJsonObject release{{u"id"_s, 9},
                        {u"tag_name"_s, u"v1.4.0"_s},
                        {u"name"_s, u"1.4.0"_s},
                        {u"body"_s, u""_s},
                        {u"draft"_s, false},
                        {u"prerelease"_s, false},
                        {u"published_at"_s, ago(5 * 7200 + 600).toString(Qt::ISODate)},
                        {u"html_url"_s, u"https://github.com/ana/alfa/releases/tag/v1.4.0"_s}};
    // One pull request names S-12 in its branch and so can cite a page, one has been open for nine
    // days, and one is a draft.
    QJsonArray pulls{pullJson(41, u"Pago con tarjeta guardada"_s, u"feat/S-12-pago"_s, false, ago(3600)),
                     pullJson(38, u"Nuevo onboarding"_s, u"onboarding"_s, false, ago(9 * 86400)),
                     pullJson(44, u"Prueba de precios"_s, u"precios"_s, true, ago(7200))};
    // One failed run beside a successful one: the failure has to decide the level of the tile.
    QJsonObject checks{{u"0abcdef0123456789"_s,
                        QJsonArray{QJsonObject{{u"name"_s, u"test"_s},
                                               {u"status"_s, u"completed"_s},
                                               {u"conclusion"_s, u"failure"_s},
                                               {u"html_url"_s, u"https://github.com/ana/alfa/runs/5"_s}},
                                   QJsonObject{{u"name"_s, u"lint"_s},
                                               {u"status"_s, u"completed"_s},
                                               {u"conclusion"_s, u"success"_s},
                                               {u"html_url"_s, u"https://github.com/ana/alfa/runs/6"_s}}}}};
    QJsonObject repo{{u"id"_s, 1},
                     {u"full_name"_s, u"ana/alfa"_s},
                     {u"private"_s, false},
                     {u"html_url"_s, u"https://github.com/ana/alfa"_s},
                     {u"releases"_s, QJsonArray{release}},
                     {u"pulls"_s, pulls},
                     {u"commits"_s, commits},
                     {u"checks"_s, checks}};
    return {{u"repos"_s, QJsonArray{repo}}};
}

// Makes as many findings as asked for. The first is an error and the rest are warnings, and the
// second has a guide that is not https, which the screen must leave out. One healthy and one
// unhealthy service go with them.
SupabaseState supabaseWithFindings(int lints)
{
    SupabaseState state = supabaseState(u"ACTIVE_HEALTHY"_s);
    state.services = {{u"auth"_s, u"ACTIVE_HEALTHY"_s, true}, {u"db"_s, u"UNHEALTHY"_s, false}};
    for (int index = 0; index < lints; ++index)
        state.security.append(lint(u"Tabla %1 sin RLS"_s.arg(index), index == 0 ? u"ERROR"_s : u"WARN"_s,
                                   index == 1 ? u"http://supabase.com/docs"_s : u"https://supabase.com/docs/rls"_s));
    state.migrations = {{u"20260310110000"_s, u"crea_pagos"_s}};
    return state;
}

// Searches the whole tree below the view and gives null when no child has both that name and that
// type. Some tests use the null to show that a part was not built.
template <typename T> T *named(QWidget &view, const QString &name)
{
    return view.findChild<T *>(name);
}

} // namespace

class ProductionScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theHeaderFollowsTheLinkAndTheSnapshot()
    {
        Screen s;
        ProductionScreenModel model = s.model(Service::github);
        QVERIFY(model.shown);
        QCOMPARE(model.title, u"GitHub"_s);
        QCOMPARE(model.subtitle, u"ana/alfa · leyendo…"_s);
        QVERIFY(model.connected);
        QCOMPARE(model.tiles.size(), 1);
        // Linked but never read: there is one tile, in its loading state. A service without a link
        // gets no tiles, as the Expo check below shows.
        QVERIFY(model.tiles[0].isLoading() && !model.tiles[0].loaded);

        ProductionSnapshot snapshot = read();
        snapshot.gitHubError = u"Sin conexión."_s;
        s.show(snapshot);
        model = s.model(Service::github);
        QCOMPARE(model.subtitle, u"ana/alfa · actualizado "_s + RelativeDate::format(ago(180), now()));
        QCOMPARE(model.error, u"GitHub: Sin conexión."_s);
        // A failed read counts as loaded too, so the tile stops showing that it is waiting even
        // though there is no GitHub state.
        QVERIFY(model.tiles[0].loaded);
        // The error belongs to GitHub's screen alone.
        QCOMPARE(s.model(Service::vercel).error, std::nullopt);

        const ProductionScreenModel expo = s.model(Service::expo);
        QCOMPARE(expo.subtitle, u"Sin conectar"_s);
        QVERIFY(!expo.connected);
        QVERIFY(expo.tiles.isEmpty());

        // With no product selected the model is simply not shown, and asking for it is allowed.
        s.f.state.setSelectedProductID(std::nullopt);
        QVERIFY(!s.model(Service::github).shown);
    }

    void theAttentionCardWaitsForARead()
    {
        Screen s;
        Side side = s.model(Service::vercel).lower;
        // An empty count covers two cases, nothing read yet and nothing wrong. What separates them
        // is allGood, which stays false until there has been a read.
        QCOMPARE(side.attentionCount, std::nullopt);
        QVERIFY(!side.allGood);
        QCOMPARE(side.activityTitle, u"Lo que ha pasado"_s);
        QCOMPARE(side.activityEmpty, u"Leyendo…"_s);

        ProductionSnapshot snapshot = read();
        snapshot.vercel = VercelState{u"alfa-web"_s, {deployment(u"dpl_1"_s, u"READY"_s, ago(600))}};
        s.show(snapshot);
        side = s.model(Service::vercel).lower;
        QVERIFY(side.allGood);
        QCOMPARE(side.attentionCount, std::nullopt);
        QCOMPARE(side.history.size(), 1);
        QVERIFY(side.activityEmpty.isEmpty());
        QCOMPARE(side.pullCount, std::nullopt);
        QVERIFY(!side.showsSupabase);

        // Put in front because deployments run from newest to oldest. The failed one becomes the
        // latest and turns the good state into one alert.
        snapshot.vercel->deployments.prepend(deployment(u"dpl_2"_s, u"ERROR"_s, ago(60)));
        snapshot.vercel->deployments.first().inspectorUrl = u"http://vercel.com/ana/alfa/dpl_2"_s;
        s.show(snapshot);
        side = s.model(Service::vercel).lower;
        QCOMPARE(side.attentionCount, 1);
        QCOMPARE(side.alerts[0].level, ProductionAlert::Level::bad);
        // A page that is not https is never offered.
        QCOMPARE(side.alerts[0].link, std::nullopt);
    }

    void openPullsCiteTheirPages()
    {
        Screen s;
        const QUuid spec = s.addSpec(12, u"Pago con tarjeta"_s);
        // Page 120 begins with the same digits as 12, so a branch with S-12 would cite two pages
        // if numbers were matched by their beginning.
        s.addSpec(120, u"Otra cosa"_s);
        ProductionSnapshot snapshot = read();
        GitHubState gitHub;
        gitHub.repo = u"ana/alfa"_s;
        // The three cover a cited page, a draft, and a pull request that does not say whether it
        // is a draft, which must be treated as not being one.
        gitHub.openPulls = {pull(1, u"Pago"_s, u"feat/S-12-pago"_s), pull(2, u"Borrador"_s, u"wip"_s, true),
                            pull(3, u"Sin marca"_s, u"x"_s, std::nullopt)};
        // Adds numbers 4 to 14, eleven more, for 14 in total. The count reports all 14 while the
        // list stops at 10.
        for (int number = 4; number <= 14; ++number)
            gitHub.openPulls.append(pull(number, u"PR %1"_s.arg(number), u"b%1"_s.arg(number)));
        snapshot.gitHub = gitHub;
        s.show(snapshot);

        const Side side = s.model(Service::github).lower;
        QCOMPARE(side.pullCount, 14);
        QCOMPARE(side.pulls.size(), 10);
        QCOMPARE(side.pulls[0].cited.size(), 1);
        QCOMPARE(side.pulls[0].cited[0].pageID, spec);
        QCOMPARE(side.pulls[0].cited[0].code, u"S-12"_s);
        QVERIFY(side.pulls[1].draft);
        QVERIFY(!side.pulls[2].draft);
        QVERIFY(side.pulls[2].cited.isEmpty());

        gitHub.openPulls.clear();
        snapshot.gitHub = gitHub;
        s.show(snapshot);
        // Zero here, and empty on the Vercel screen: the count is present once GitHub's list has
        // been read, even if nothing is open.
        QCOMPARE(s.model(Service::github).lower.pullCount, 0);
        QCOMPARE(s.model(Service::github).lower.activityEmpty, u"Nada todavía."_s);
    }

    void supabaseHealthAndSecurity()
    {
        Screen s;
        ProductionSnapshot snapshot = read();
        // Twelve findings exceed the eight that the side column lists, so the full count and the
        // shortened list can be told apart.
        snapshot.supabase = supabaseWithFindings(12);
        s.show(snapshot);
        Side side = s.model(Service::supabase).lower;
        QVERIFY(side.showsSupabase);
        QCOMPARE(side.health, (QList<Side::HealthRow>{{u"Auth"_s, true}, {u"Base de datos"_s, false}}));
        QCOMPARE(side.lintCount, 12);
        QCOMPARE(side.lints.size(), 8);
        QVERIFY(side.lints[0].error);
        QCOMPARE(side.lints[0].detail, u"La tabla pagos no tiene RLS."_s);
        QCOMPARE(side.lints[1].guide, std::nullopt);
        QCOMPARE(side.lints[2].guide, QUrl(u"https://supabase.com/docs/rls"_s));
        // The address is built from the project reference stored in the product, not from anything
        // in the snapshot's findings.
        QCOMPARE(side.allLints,
                 QUrl(u"https://supabase.com/dashboard/project/abcdefghijklmnopqrst/advisors/security"_s));

        SupabaseState paused = supabaseState(u"PAUSED"_s);
        snapshot.supabase = paused;
        s.show(snapshot);
        side = s.model(Service::supabase).lower;
        QCOMPARE(side.healthEmpty, u"El proyecto está en pausa."_s);
        // Empty and not zero: a paused project must not look as if it had been examined and found
        // without problems.
        QCOMPARE(side.lintCount, std::nullopt);
        QVERIFY(side.lints.isEmpty());
        QCOMPARE(side.allLints, std::nullopt);
    }

    void theHistoryShowsTwentyAndPlayShowsItsChannels()
    {
        Screen s;
        ProductionSnapshot snapshot = read();
        GitHubState gitHub;
        // There are 35 commits, one minute apart, which is more than the history shows, so the cut
        // is really exercised.
        for (int index = 0; index < 35; ++index)
            gitHub.commits.append(commit(u"c%1"_s.arg(index), ago(60 * index)));
        snapshot.gitHub = gitHub;
        GooglePlayState play;
        play.package = u"com.ana.alfa"_s;
        // Beta is given first on purpose. The model has to put production ahead of it whatever the
        // order received.
        play.tracks = {
            {u"beta"_s, {playRelease(u"1.3"_s, u"draft"_s)}},
            {u"production"_s,
             {playRelease(u"1.2"_s, u"inProgress"_s, {u"41"_s, u"42"_s}, 0.25), playRelease(u"1.1"_s, u"halted"_s)}}};
        snapshot.play = play;
        s.show(snapshot);
        QCOMPARE(s.model(Service::github).lower.history.size(), Side::historyShown);

        const Side side = s.model(Service::googleplay).lower;
        QVERIFY(side.showsChannels);
        QCOMPARE(side.activityTitle, u"Canales"_s);
        QCOMPARE(side.channels.size(), 2);
        QCOMPARE(side.channels[0].label, u"Producción"_s);
        QCOMPARE(side.channels[0].releases[0].codes, u"código 41, 42"_s);
        // The dot follows the release's status: blue while it is rolling out, red when halted, and
        // the neutral border colour for a draft. Codes are joined in one text, which stays empty
        // when a release has none.
        QCOMPARE(side.channels[0].releases[0].dot, ProductionView::infoBlue);
        QCOMPARE(side.channels[0].releases[1].dot, Theme::red);
        QCOMPARE(side.channels[1].releases[0].codes, QString());
        QCOMPARE(side.channels[1].releases[0].dot, Theme::borderStrong);

        // A package without tracks counts as read, so the text says that no channel has releases
        // and not that it is still reading.
        snapshot.play = GooglePlayState{u"com.ana.alfa"_s, {}};
        s.show(snapshot);
        QCOMPARE(s.model(Service::googleplay).lower.activityEmpty, u"Ningún canal tiene versiones."_s);
    }

    // The screen reads the product at once from the stand-in, shows what it
    // read, and its buttons reach the state.
    void theScreenReadsAndItsButtonsAct()
    {
        // Declared before the state and the view, so it is destroyed after them and stays up for
        // as long as they can send requests.
        ReleaseServices services;
        services.stubs.github().setFixture(gitHubFixture());
        Screen s;
        GitHubEndpoints endpoints;
        endpoints.api = services.stubs.baseUrl(u"github"_s);
        endpoints.web = services.stubs.baseUrl(u"github"_s);
        endpoints.allowLoopbackHttp = true;
        s.f.state.github().setEndpoints(endpoints);
        s.f.state.connections().setEndpoints(services.endpoints());
        const QUuid spec = s.addSpec(12, u"Pago con tarjeta"_s);

        ProductionView view(s.f.state, Service::github);
        view.resize(1200, 900);
        view.show();
        // The waits follow the data: first a snapshot in the state, then the end of the load, then
        // the view's own update, which comes later than both.
        QTRY_VERIFY(!s.f.state.production().production().isEmpty());
        QTRY_VERIFY(!s.f.state.production().productionLoading());
        QTRY_COMPARE(view.shown().tiles.value(0).value, u"v1.4.0"_s);
        QCOMPARE(view.shown().tiles[0].detail, u"5 commits desde el release"_s);
        QCOMPARE(view.shown().tiles[0].level, ProductionAlert::Level::bad);
        QTRY_VERIFY(named<ProductionTile>(view, u"tile"_s));

        auto *reload = named<StyledButton>(view, u"reload"_s);
        QVERIFY(reload->isVisible() && reload->isEnabled());
        const qsizetype commitReads = services.requests(u"github"_s, u"GET"_s);
        reload->click();
        // Forced: it reads although the snapshot is seconds old.
        QVERIFY(s.f.state.production().productionLoading());
        QVERIFY(s.model(Service::github).loading);
        QTRY_VERIFY(!s.f.state.production().productionLoading());
        QTRY_VERIFY(reload->isEnabled());
        QVERIFY(services.requests(u"github"_s, u"GET"_s) > commitReads);

        // With GitHub silent the same button stops the read; what was shown
        // stays.
        services.stubs.hold(u"github"_s, u"/*"_s);
        reload->click();
        QTRY_COMPARE(reload->text(), u"Detener"_s);
        // The button is pressed again only once a request is being held, so that it stops a read
        // that is truly waiting.
        QTRY_VERIFY(services.stubs.heldCount() > 0);
        reload->click();
        // The hold is not lifted until later, so GitHub's answer cannot be what ends the load
        // within these two seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!s.f.state.production().productionLoading(), 2000);
        QTRY_COMPARE(reload->text(), u"Actualizar"_s);
        QCOMPARE(view.shown().tiles.value(0).value, u"v1.4.0"_s);
        QCOMPARE(view.shown().error, std::nullopt);
        services.stubs.release();

        named<ProductionTile>(view, u"tile"_s)->settingsButton()->click();
        QCOMPARE(s.f.state.sheets().connecting(), Service::github);
        // Cleared between the two clicks, or the value left by the tile's button would satisfy the
        // check on the header's button.
        s.f.state.sheets().setConnecting(std::nullopt);
        named<StyledButton>(view, u"settings"_s)->click();
        QCOMPARE(s.f.state.sheets().connecting(), Service::github);

        QList<QUrl> opened;
        // Links are collected in a list and no browser is opened, so the exact address can be
        // compared.
        s.f.state.setURLOpener([&opened](const QUrl &url) { opened.append(url); });
        named<ProductionTile>(view, u"tile"_s)->click();
        QCOMPARE(opened, (QList<QUrl>{QUrl(u"https://github.com/ana/alfa"_s)}));

        // The chip comes from the branch feat/S-12-pago of pull request 41 together with the spec
        // numbered 12 added at the start. Without either there would be no chip to press.
        auto *chip = named<QAbstractButton>(view, u"chip.S-12"_s);
        QVERIFY(chip);
        chip->click();
        QTRY_COMPARE(s.f.state.selectedPageID(), spec);
    }

    void aNarrowScreenStacksTheSideColumnFirst()
    {
        Screen s;
        ProductionSnapshot snapshot = read();
        snapshot.vercel = VercelState{u"alfa-web"_s, {deployment(u"dpl_1"_s, u"READY"_s, ago(600))}};
        s.show(snapshot);
        ProductionLowerView lower(s.f.state, s.model(Service::vercel).lower);
        lower.resize(1000, 600);
        // The layout is decided by the resize itself, before the view has been shown. Positions
        // and widths are read after show, when the layout has been applied.
        QVERIFY(lower.isWide());
        QWidget *side = named<QWidget>(lower, u"side"_s);
        QWidget *activity = named<QWidget>(lower, u"activity"_s);
        lower.show();
        QTRY_COMPARE(side->width(), ProductionLowerView::sideWidth);
        QVERIFY(activity->x() < side->x());
        lower.resize(700, 900);
        QTRY_VERIFY(!lower.isWide());
        // Narrow, the two parts share one column of equal width with the side part on top. Wide,
        // it stood to the right at its fixed width.
        QTRY_VERIFY(side->y() < activity->y());
        QCOMPARE(side->width(), activity->width());
    }

    void cardCountsAndUnknownSources()
    {
        Screen s;
        // Zero is a count and is written out, while an absent count leaves the label out
        // altogether.
        ProductionCard zero(u"En curso"_s, 0);
        QCOMPARE(named<QLabel>(zero, u"cardCount"_s)->text(), u"0"_s);
        ProductionCard none(u"Servicios"_s, std::nullopt);
        QVERIFY(!named<QLabel>(none, u"cardCount"_s));

        // The source is matched by its name, and this spelling belongs to no service. The tile
        // must still be built, just without a settings button or a tooltip.
        ServiceTile misspelt{u"Web"_s, u"Vercell"_s, ProductionAlert::Level::good, u"En línea"_s, u""_s, std::nullopt};
        ProductionTile tile(s.f.state, misspelt);
        QVERIFY(!tile.settingsButton());
        QVERIFY(tile.toolTip().isEmpty());
        // The help text names the host of the address. A file address has none, so nothing follows
        // the verb.
        QCOMPARE(ProductionTile::help(QUrl(u"file:///tmp/x"_s)), u"Abrir "_s);
        QCOMPARE(ProductionTile::help(QUrl(u"https://alfa.vercel.app"_s)), u"Abrir alfa.vercel.app"_s);
    }

    // The rows are the appearances to draw, so the test below runs once for each of them.
    void pictures_data() { appearanceRows(); }

    void pictures()
    {
        // Created first and therefore destroyed last, so the widgets below are built and painted
        // while it is in force.
        const PictureAppearance appearance;
        ReleaseServices services;
        services.stubs.github().setFixture(gitHubFixture());
        Screen s;
        GitHubEndpoints endpoints;
        endpoints.api = services.stubs.baseUrl(u"github"_s);
        endpoints.web = services.stubs.baseUrl(u"github"_s);
        endpoints.allowLoopbackHttp = true;
        s.f.state.github().setEndpoints(endpoints);
        s.f.state.connections().setEndpoints(services.endpoints());
        s.addSpec(12, u"Pago con tarjeta guardada"_s);

        ProductionView github(s.f.state, Service::github);
        github.resize(1280, 1000);
        github.show();
        QTRY_VERIFY(!s.f.state.production().production().isEmpty());
        QTRY_VERIFY(!s.f.state.production().productionLoading());
        QTRY_COMPARE(github.shown().lower.pullCount, 3);
        QTRY_VERIFY(named<QWidget>(github, u"pull.41"_s));
        // The body is laid out and shown after the snapshot lands.
        QTRY_VERIFY(!named<QWidget>(github, u"pull.41"_s)->visibleRegion().isEmpty());
        // Having the row in the layout is not enough for a picture: it also has to be painted, or
        // the saved image could show an unfinished screen.
        QVERIFY(waitForPaint(&github));
        QVERIFY(appearance.save(github, u"production-github-wide"_s));
        github.resize(720, 1500);
        // The change of layout comes some time after the resize, and saving before it would
        // picture the wide arrangement in a narrow window.
        QTRY_VERIFY(!named<ProductionLowerView>(github, u"lower"_s)->isWide());
        QVERIFY(appearance.save(github, u"production-github-narrow"_s));

        // The other screens from snapshots built here.
        ProductionSnapshot snapshot = s.f.state.production().production().value(s.product.id);
        snapshot.supabase = supabaseWithFindings(10);
        GooglePlayState play;
        play.package = u"com.ana.alfa"_s;
        play.tracks = {{u"beta"_s, {playRelease(u"1.3"_s, u"draft"_s)}},
                       {u"production"_s,
                        {playRelease(u"1.2"_s, u"inProgress"_s, {u"41"_s, u"42"_s}, 0.25),
                         playRelease(u"1.1"_s, u"completed"_s, {u"40"_s})}}};
        snapshot.play = play;
        snapshot.vercelError = u"Vercel ya no acepta el permiso de este ordenador. Vuelve a conectar tu cuenta."_s;
        s.show(snapshot);
        // The four show different situations: findings, channels, a refused account, and a service
        // that is not linked. Their data is already in the state, so one pass through the event
        // queue is made before saving, with no read to wait for.
        for (const Service service : {Service::supabase, Service::googleplay, Service::vercel, Service::expo}) {
            ProductionView view(s.f.state, service);
            view.resize(1280, 900);
            view.show();
            QCoreApplication::processEvents();
            QVERIFY(appearance.save(view, u"production-"_s + service.id()));
        }
    }
};

TAVORN_TEST_MAIN(ProductionScreenTest)
#include "tst_productionscreen.moc"
