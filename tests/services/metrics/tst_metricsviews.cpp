// The metrics screen, the decision rows and the connect section: what they
// show as plain values, drawn in both appearances, and the form's flow
// against the metrics stand-ins.
#include "AppearancePictures.h"
#include "BlockingWait.h"
#include "MetricsServices.h"
#include "StateFixture.h"
#include "TavornTest.h"
#include "ai/AIState.h"
#include "services/metrics/DecisionMeasureRow.h"
#include "services/metrics/MetricsChart.h"
#include "services/metrics/MetricsConnection.h"
#include "services/metrics/MetricsSection.h"
#include "services/metrics/MetricsSectionModel.h"
#include "services/metrics/MetricsServiceView.h"
#include "services/metrics/MetricsState.h"
#include "services/metrics/MetricsTile.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

// The data columns of changes() carry these two types, so Qt's meta-type system must know them.
// The macro belongs outside any namespace and before the first use, hence the qualified name of
// Trend.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(tavorn::MetricsChange::Trend)

namespace {

// Midnight UTC on a day of December 2026. A fixed zone keeps the dates the same on machines in
// other time zones.
QDateTime week(int day)
{
    return QDateTime(QDate(2026, 12, day), QTime(0, 0), Qt::UTC);
}

struct Fixture : StateFixture
{
    Product product = openWithProduct(u"Pizarra"_s);

    explicit Fixture(const MetricsEndpoints &endpoints) { state.metrics().setEndpoints(endpoints); }

    // Stores a link that counts as connected, for tests that set their figures through show()
    // instead of loading them. The key and project id are the same for each service, so this link
    // is not meant for a real read.
    void link(Service service, const QString &label)
    {
        const QString name = MetricsConnection::key(service, product.id);
        keychain.save("key", name);
        defaults.setValue(name, QJsonDocument(MetricsConnection{label, u"77"_s, QString()}.toJson()).toJson());
    }
    // Replaces the whole map, so figures from an earlier call do not mix with the new ones.
    void show(const MetricsSnapshot &snapshot) { state.metrics().setMetrics({{product.id, snapshot}}); }
    // minutesAgo sets both the age and the number, which keeps pages made with different values
    // apart: 0 gives number 3, shown as D-3 in verdicts(), and 2 gives number 5. addPage returns a
    // copy, so put() is needed for the changes to count.
    LocalPage decision(const QString &title, const QString &content, int minutesAgo = 0)
    {
        LocalPage page = addPage(product.id, PageKind::decision, title);
        page.content = content;
        page.number = 3 + minutesAgo;
        page.editedAt = clock.now().addSecs(-60 * minutesAgo);
        state.store()->put(page);
        return page;
    }
};

MetricsSnapshot analyticsSnapshot(const QDateTime &at)
{
    MetricsSnapshot snapshot;
    snapshot.fetchedAt = at;
    // Eight weeks from 3 November to 22 December: the first is 1 December minus 28 days, the last
    // plus 21. The remainder term makes the rise uneven, 30, 40, 50, 48, 58, 68, 66, 76, so the
    // chart has dips to draw.
    for (int index = 0; index < 8; ++index)
        snapshot.weeklyUsers.append({week(1).addDays(7 * index - 28), 30.0 + index * 6 + (index % 3) * 4});
    // One event for each kind of change: 120 against 100 rises, 40 against 52 falls, 9 against 9
    // is flat, and 3 against 0 has no change to state.
    snapshot.events
        = {{u"signup"_s, 120, 100}, {u"export_csv"_s, 40, 52}, {u"invite_sent"_s, 9, 9}, {u"share:link"_s, 3, 0}};
    return snapshot;
}

// A decision with a goal section and no result section. Tests append the result to it, so the goal
// they expect stays the same.
const QString measured = u"Subimos el precio a 12 €.\n\n## Cómo sabremos si acertamos\n\nLos pagos no bajan más de "
                         "un 5 % en un mes.\n"_s;

} // namespace

class MetricsViewsTest : public QObject
{
    Q_OBJECT

    MetricsServices m_services;

private Q_SLOTS:

    void changes_data()
    {
        using Trend = MetricsChange::Trend;
        // Optional columns let a row say that a figure is absent, which is a different case from
        // 0. An empty text stands for "no change at all".
        QTest::addColumn<std::optional<double>>("current");
        QTest::addColumn<std::optional<double>>("previous");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Trend>("trend");
        const auto row
            = [](const char *name, std::optional<double> current, std::optional<double> previous, const QString &text,
                 Trend trend) { QTest::newRow(name) << current << previous << text << trend; };
        row("rise", 120, 100, u"+20 % frente a la anterior"_s, Trend::up);
        row("fall", 75, 100, u"-25 % frente a la anterior"_s, Trend::down);
        row("equal is flat", 100, 100, u"+0 % frente a la anterior"_s, Trend::flat);
        // The trend follows the rounded percentage: 0.4 % becomes 0 and is flat. The sign follows
        // the unrounded difference, so this row still reads "+0 %", while the slight fall below
        // shows a bare 0.
        row("a slight rise is flat", 100.4, 100, u"+0 % frente a la anterior"_s, Trend::flat);
        row("a slight fall is 0, not -0, and flat", 99.6, 100, u"0 % frente a la anterior"_s, Trend::flat);
        // 0.5 % rounds up to 1, and the trend turns to up with it.
        row("half away from zero", 100.5, 100, u"+1 % frente a la anterior"_s, Trend::up);
        row("to nothing", 0, 100, u"-100 % frente a la anterior"_s, Trend::down);
        // A previous figure of 0 or less gives no usable percentage, so there is no change, not an
        // endless rise.
        row("from nothing", 120, 0, QString(), Trend::flat);
        row("from below nothing", 120, -5, QString(), Trend::flat);
        row("no current", std::nullopt, 100, QString(), Trend::flat);
        row("no previous", 120, std::nullopt, QString(), Trend::flat);
        row("current not a number", qQNaN(), 100, QString(), Trend::flat);
        row("current infinite", qInf(), 100, QString(), Trend::flat);
        row("previous infinite", 120, qInf(), QString(), Trend::flat);
        row("previous not a number", 120, qQNaN(), QString(), Trend::flat);
        // From 1 to 1e300 is about 1e302 %, which no 64-bit integer can hold. The result is no
        // change, because converting such a value would be undefined.
        row("a rise past 64 bits", 1e300, 1, QString(), Trend::flat);
    }
    void changes()
    {
        QFETCH(std::optional<double>, current);
        QFETCH(std::optional<double>, previous);
        QFETCH(QString, text);
        QFETCH(MetricsChange::Trend, trend);
        const std::optional<MetricsChange> change = MetricsChange::of(current, previous);
        // Text and trend are compared only when a change exists. In the other rows the trend
        // column is just a filler.
        QCOMPARE(change.has_value(), !text.isEmpty());
        if (change) {
            QCOMPARE(change->text, text);
            QCOMPARE(change->trend, trend);
            // The short text is the first two words of the long one: "+20 % frente a la anterior"
            // gives "+20 %".
            QCOMPARE(change->shortText(), text.section(u' ', 0, 1));
        }
    }

    // Green up, red down, muted when flat, faint without a change.
    void changeColours()
    {
        // 120 against 100 is +20 %, 75 is -25 % and 100 is +0 %. The last line differs from flat:
        // it has no change object at all.
        QCOMPARE(MetricsTile::changeColor(MetricsChange::of(120, 100)), Theme::green);
        QCOMPARE(MetricsTile::changeColor(MetricsChange::of(75, 100)), Theme::red);
        QCOMPARE(MetricsTile::changeColor(MetricsChange::of(100, 100)), Theme::textMuted);
        QCOMPARE(MetricsTile::changeColor(std::nullopt), Theme::textFaint);
    }

    // Unlinked, waiting for the first load, one week only, and a loaded
    // PostHog with its event table.
    void analyticsModel()
    {
        Fixture f(m_services.endpoints());
        // The model is a value taken at the time of the call, so it has to be made again after
        // each change to the links or the snapshot.
        MetricsServiceModel model = MetricsServiceModel::of(f.state, Service::posthog);
        QCOMPARE(model.status, u"Sin conectar"_s);
        QVERIFY(!model.connected);
        QVERIFY(model.tiles.isEmpty());

        f.link(Service::posthog, u"Proyecto 77"_s);
        model = MetricsServiceModel::of(f.state, Service::posthog);
        QCOMPARE(model.status, u"Proyecto 77 · leyendo…"_s);
        // Before the first load the user counts show a dash, since they are not known, while the
        // number of events already shows 0. The event table is not reported as empty until a
        // snapshot exists.
        const QList<MetricsServiceModel::Tile> waiting{{u"Personas esta semana"_s, u"—"_s, std::nullopt},
                                                       {u"Semana anterior"_s, u"—"_s, std::nullopt},
                                                       {u"Eventos propios"_s, u"0"_s, std::nullopt}};
        QCOMPARE(model.tiles, waiting);
        QVERIFY(model.chart.isEmpty());
        QCOMPARE(model.events, MetricsServiceModel::Events::none);

        MetricsSnapshot snapshot;
        // 180 s before the test clock's time gives "hace 3 minutos" in the status.
        snapshot.fetchedAt = f.clock.now().addSecs(-180);
        // A single week fills the first tile but leaves nothing to compare with: the other tile
        // keeps its dash, no change is shown and no chart is drawn. 48.7 is cut to 48, as in the
        // figures text.
        snapshot.weeklyUsers = {{week(21), 48.7}};
        f.show(snapshot);
        model = MetricsServiceModel::of(f.state, Service::posthog);
        QCOMPARE(model.status, u"Proyecto 77 · actualizado hace 3 minutos"_s);
        QCOMPARE(model.tiles.at(0), (MetricsServiceModel::Tile{u"Personas esta semana"_s, u"48"_s, std::nullopt}));
        QCOMPARE(model.tiles.at(1).value, u"—"_s);
        QVERIFY(model.chart.isEmpty());
        QCOMPARE(model.events, MetricsServiceModel::Events::missing);

        snapshot = analyticsSnapshot(f.clock.now());
        // An error does not hide the figures: the model carries the message together with the
        // chart and the event table.
        snapshot.errors.insert(Service::posthog, u"PostHog ha respondido con un error (500)."_s);
        f.show(snapshot);
        model = MetricsServiceModel::of(f.state, Service::posthog);
        QCOMPARE(model.error, u"PostHog ha respondido con un error (500)."_s);
        QCOMPARE(model.chart.size(), 8);
        QCOMPARE(model.events, MetricsServiceModel::Events::table);
        QCOMPARE(model.eventRows.at(0).change->shortText(), u"+20 %"_s);
        QCOMPARE(model.eventRows.at(1).change->trend, MetricsChange::Trend::down);
        // The fourth event, share:link, went from 0 to 3, so its row has no change.
        QCOMPARE(model.eventRows.at(3).change, std::nullopt);
        const MetricsChart chart(model.chart);
        // The last of the eight bars, the newest week, is drawn at twice the opacity of the one
        // before it.
        QCOMPARE(chart.barOpacity(7), 0.9);
        QCOMPARE(chart.barOpacity(6), 0.45);
    }

    void paymentsModel()
    {
        Fixture f(m_services.endpoints());
        f.link(Service::stripe, u"Cuenta de Stripe"_s);
        MetricsServiceModel model = MetricsServiceModel::of(f.state, Service::stripe);
        // A linked service without figures or error is waiting. The revenue entry added below ends
        // that, and its final true reaches the model as partial.
        QVERIFY(model.waitingForRevenue);
        QCOMPARE(model.decisions.size(), 0);

        MetricsSnapshot snapshot;
        snapshot.fetchedAt = f.clock.now();
        snapshot.revenue.insert(Service::stripe, {980, u"EUR"_s, {{u"Clientes de pago"_s, u"100+"_s}}, true});
        f.show(snapshot);
        f.decision(u"Subir el precio"_s, measured);
        model = MetricsServiceModel::of(f.state, Service::stripe);
        QVERIFY(!model.waitingForRevenue);
        QVERIFY(model.partial);
        // One tile for the MRR and one for the single row in the snapshot. The decision is listed
        // because its text has a goal section.
        QCOMPARE(model.tiles.size(), 2);
        QCOMPARE(model.tiles.at(0).title, u"MRR"_s);
        QCOMPARE(model.decisions.size(), 1);
        // RevenueCat is not linked: its own screen offers its card.
        QVERIFY(!MetricsServiceModel::of(f.state, Service::revenuecat).connected);
    }

    void verdicts_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("line");
        // The verdict travels as an int, so its enum needs no meta-type declaration. The rows pin
        // the rule: only the first line of the result counts, its bold marks are removed, and the
        // phrases are matched with their exact case.
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("button");
        using Verdict = DecisionMeasureRowModel::Verdict;
        QTest::newRow("no section") << QString() << QString() << int(Verdict::none) << u"Comprobar con Tavorn"_s;
        QTest::newRow("good") << u"**Vamos bien**: los pagos siguen.\n- 98 pagos"_s
                              << u"Vamos bien: los pagos siguen."_s << int(Verdict::good) << u"Volver a comprobar"_s;
        // Both phrases are in the line and the bad one wins, so a mixed result is not shown as a
        // success.
        QTest::newRow("bad first") << u"**No se cumple**, aunque Vamos bien en altas."_s
                                   << u"No se cumple, aunque Vamos bien en altas."_s << int(Verdict::bad)
                                   << u"Volver a comprobar"_s;
        QTest::newRow("not known") << u"**Aún no se sabe** por qué."_s << u"Aún no se sabe por qué."_s
                                   << int(Verdict::unknown) << u"Volver a comprobar"_s;
        QTest::newRow("other case") << u"vamos bien"_s << u"vamos bien"_s << int(Verdict::unknown)
                                    << u"Volver a comprobar"_s;
        // The good phrase stands on the second line and is not looked at. A result that opens with
        // a list item is therefore unknown, even if a verdict follows.
        QTest::newRow("no verdict") << u"- 12 pagos\n**Vamos bien**"_s << u"- 12 pagos"_s << int(Verdict::unknown)
                                    << u"Volver a comprobar"_s;
    }
    void verdicts()
    {
        QFETCH(QString, result);
        QFETCH(QString, line);
        QFETCH(int, verdict);
        QFETCH(QString, button);
        Fixture f(m_services.endpoints());
        // An empty result leaves the whole section out, which is what separates "never checked"
        // and its first-time button label from a result without a clear verdict.
        const QString content = result.isEmpty() ? measured : measured + u"\n## Lo que dicen los datos\n\n"_s + result;
        const LocalPage page = f.decision(u"Subir el precio"_s, content);
        const DecisionMeasureRowModel model = DecisionMeasureRowModel::of(f.state, page.summary());
        QCOMPARE(model.verdictLine, line);
        QCOMPARE(int(model.verdict), verdict);
        QCOMPARE(model.buttonLabel, button);
        // The goal must stop at the next heading, otherwise the rows with a result would show it
        // as part of the goal.
        QCOMPARE(model.goal, u"Los pagos no bajan más de un 5 % en un mes."_s);
        // The number is 3 + 0 minutes, and the letter is that of a decision.
        QCOMPARE(model.code, u"D-3"_s);
    }

    // Any running job disables every check until it ends.
    void checkWaitsForTheRunningJob()
    {
        Fixture f(m_services.endpoints());
        const LocalPage page = f.decision(u"Subir el precio"_s, measured);
        DecisionMeasureRow row(f.state, page.summary());
        auto *check = row.findChild<QAbstractButton *>(u"check"_s);
        QVERIFY(check->isEnabled());
        // The job is about another document, yet it disables this row's check. The row learns of
        // it by itself after it was built, so the state is polled until it follows.
        f.state.ai().setPmJob(PMJob{u"Revisar S-1"_s, QString(), 0, true});
        QTRY_VERIFY(!check->isEnabled());
        // The job stays in place with its last flag set to false. A finished job must not keep the
        // button disabled just because it is still there.
        f.state.ai().setPmJob(PMJob{u"Revisar S-1"_s, QString(), 0, false});
        QTRY_VERIFY(check->isEnabled());
    }

    // However long, the title stays on one line and the row fits a narrow
    // screen; the page opens from it as before.
    void longTitleKeepsToOneLine()
    {
        Fixture f(m_services.endpoints());
        const QString title = QStringList(4, u"Cobrar por equipos en lugar de por persona"_s).join(u" y "_s);
        const LocalPage page = f.decision(title, measured);
        DecisionMeasureRow row(f.state, page.summary());
        // 420 is the narrow width the row has to fit. Sizes are read only after the window is
        // exposed, since the layout has not placed the children reliably before that.
        row.resize(420, 200);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        auto *button = row.findChild<QAbstractButton *>(u"title"_s);
        // The button keeps the full text, so shortening is left to the drawing and the title is
        // not lost to code that reads it.
        QCOMPARE(button->text(), title);
        QVERIFY(row.minimumSizeHint().width() <= 420);
        QVERIFY(button->geometry().right() < row.width());
        // The button is narrower than it would like to be, which proves that this title really is
        // too long for the row. With a short title the checks above would pass without testing
        // anything.
        QVERIFY(button->width() < button->sizeHint().width());
    }

    void screenPictures_data() { appearanceRows(); }
    void screenPictures()
    {
        // Declared ahead of the fixture and the widgets, so it is destroyed after them and covers
        // their whole life.
        const PictureAppearance appearance;
        Fixture f(m_services.endpoints());
        f.link(Service::posthog, u"Proyecto 77"_s);
        f.link(Service::stripe, u"Cuenta de Stripe"_s);
        // The figures are 120 s old, inside the 600 s for which a load is reused. Older ones could
        // make the views ask for a load and fail the request count at the end.
        MetricsSnapshot snapshot = analyticsSnapshot(f.clock.now().addSecs(-120));
        snapshot.revenue.insert(
            Service::stripe,
            {1234.4,
             u"EUR"_s,
             {{u"Clientes de pago"_s, u"100+"_s}, {u"Cobrado en 30 días"_s, MetricsRevenue::money(u"EUR"_s, 980)}},
             true});
        f.show(snapshot);
        // The three decisions cover the states a row can be drawn in: a bad verdict, a good one,
        // and no result yet. Their ages of 1, 2 and 3 minutes also give them different numbers.
        f.decision(u"Subir el precio a 12 €"_s,
                   measured + u"\n## Lo que dicen los datos\n\n**No se cumple**: los pagos bajaron un 9 %.\n"_s, 1);
        f.decision(u"Invitar por enlace"_s,
                   u"## Cómo sabremos si acertamos\n\nUn 20 % de las altas llegan por invitación.\n\n## Lo que dicen "
                   "los datos\n\n**Vamos bien**: 24 de 120 altas vienen de un enlace.\n"_s,
                   2);
        f.decision(u"Exportar a CSV para todos"_s,
                   u"## Cómo sabremos si acertamos\n\nSe exporta al menos una vez por semana por cuenta.\n"_s, 3);

        MetricsServiceView postHog(f.state, Service::posthog);
        postHog.resize(1000, 1250);
        postHog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&postHog));
        // The content may arrive after the window does, so the test polls for the chart before it
        // counts the rows and takes the picture.
        QTRY_VERIFY(postHog.findChild<MetricsChart *>());
        QCOMPARE(postHog.findChildren<DecisionMeasureRow *>().size(), 3);
        QVERIFY(appearance.save(postHog, u"metrics-posthog"_s));

        MetricsServiceView stripe(f.state, Service::stripe);
        stripe.resize(1000, 700);
        stripe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stripe));
        // The partial note comes from the last flag of the revenue above. It is polled for the
        // same reason as the chart.
        QTRY_VERIFY(stripe.findChild<QLabel *>(u"partial"_s));
        QVERIFY(appearance.save(stripe, u"metrics-stripe"_s));

        const auto rows = postHog.findChildren<DecisionMeasureRow *>();
        QVERIFY(appearance.save(*rows.first(), u"metrics-decision-row"_s));
        // No load was asked for: the snapshot is fresh.
        QCOMPARE(m_services.stubs.requestLog().entries().size(), 0);
    }

    void sectionPictures_data() { appearanceRows(); }
    void sectionPictures()
    {
        const PictureAppearance appearance;
        Fixture f(m_services.endpoints());
        MetricsSection form(f.state, Service::posthog);
        form.resize(460, form.sizeHint().height());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(appearance.save(form, u"metrics-section-form"_s));
        // The link is written to the stores directly, past the form. The section has to notice it
        // and switch to its connected part on its own.
        f.link(Service::posthog, u"Proyecto 77"_s);
        QTRY_VERIFY(form.findChild<QWidget *>(u"connected"_s)->isVisible());
        QVERIFY(appearance.save(form, u"metrics-section-connected"_s));
    }

    void connectButton_data()
    {
        QTest::addColumn<int>("service");
        QTest::addColumn<QString>("projectID");
        QTest::addColumn<bool>("enabled");
        // PostHog and RevenueCat need a project id, Stripe and Polar do not. The rows without one
        // keep the button off even when a key is entered.
        QTest::newRow("PostHog without project") << int(Service::posthog) << QString() << false;
        QTest::newRow("PostHog with project") << int(Service::posthog) << u"77"_s << true;
        QTest::newRow("RevenueCat without project") << int(Service::revenuecat) << QString() << false;
        QTest::newRow("Stripe") << int(Service::stripe) << QString() << true;
        QTest::newRow("Polar") << int(Service::polar) << QString() << true;
    }
    void connectButton()
    {
        QFETCH(int, service);
        QFETCH(QString, projectID);
        QFETCH(bool, enabled);
        Fixture f(m_services.endpoints());
        MetricsSectionModel model(f.state, Service(ServiceCases::Value(service)));
        model.setProjectID(projectID);
        QVERIFY(!model.canConnect());
        // Two spaces are enough for the button, which asks only whether something was entered.
        // Trimming the key is left to connectMetrics.
        model.setKey(u"  "_s);
        QCOMPARE(model.canConnect(), enabled);
        // Without a product the attempt would store nothing.
        f.state.setSelectedProductID(std::nullopt);
        QVERIFY(!model.canConnect());
    }

    // The region is the address both the key and its page use; a failed
    // attempt keeps the key, the next one clears the old message, a
    // success empties the key and the section shows the link.
    void connectingThroughTheForm()
    {
        Fixture f(m_services.endpoints());
        // This class has no init(), so the test sets its own answers. A project without figures
        // will do, because only the connection is checked here.
        m_services.postHog(QJsonObject{{u"projects"_s, QJsonObject{{u"77"_s, QJsonObject{}}}}});
        m_services.stubs.clearRequestLog();
        MetricsSection section(f.state, Service::posthog);
        MetricsSectionModel &model = section.model();
        QCOMPARE(model.host(), m_services.endpoints().postHogEU.toString());
        auto *region = section.findChild<QComboBox *>(u"region"_s);
        // The second entry is the US region. The host then has to reach three places: the link to
        // the key page, the request path and the stored connection.
        region->setCurrentIndex(1);
        QCOMPARE(model.host(), m_services.endpoints().postHogUS.toString());
        QCOMPARE(model.linkURL().toString(),
                 m_services.endpoints().postHogUS.toString() + u"/settings/user-api-keys"_s);

        // Typing into the fields and not the model checks that the two are joined. The later
        // setKey call works on the model directly.
        QTest::keyClicks(section.findChild<QLineEdit *>(u"projectID"_s), u"77"_s);
        QTest::keyClicks(section.findChild<QLineEdit *>(u"key"_s), u"phx_wrong"_s);
        // Unlike connectMetrics, the form's connect() does not throw on a refusal. It keeps the
        // message in error(), so the plain wait ends normally.
        blockingWait(model.connect());
        QCOMPARE(model.error(), u"PostHog no acepta la clave o le falta permiso de lectura."_s);
        QCOMPARE(model.key(), u"phx_wrong"_s);
        QCOMPARE(m_services.stubs.requestLog().entries().last().path, u"/us/api/projects/77/query/"_s);

        model.setKey(MetricsServices::postHogKey);
        // The task runs at once up to its first suspension, so these checks see the attempt under
        // way: the old message is gone and a second attempt is blocked.
        QCoro::Task<void> attempt = model.connect();
        QVERIFY(model.working());
        QCOMPARE(model.error(), std::nullopt);
        QVERIFY(!model.canConnect());
        blockingWait(std::move(attempt));
        QCOMPARE(model.key(), QString());
        // Only the key is emptied. The project id stays, and is offered again after the disconnect
        // below.
        QCOMPARE(model.projectID(), u"77"_s);
        // The section is never shown, so isVisible() would be false for its children.
        // isVisibleTo() asks whether the part would appear if the section did.
        QVERIFY(section.findChild<QWidget *>(u"connected"_s)->isVisibleTo(&section));
        QCOMPARE(MetricsConnection::load(f.defaults, Service::posthog, f.product.id)->host,
                 m_services.endpoints().postHogUS.toString());

        // The click is handled before it returns, so the form is back, the id still in its field
        // and the key out of the keychain without further waiting.
        section.findChild<QAbstractButton *>(u"disconnect"_s)->click();
        QVERIFY(section.findChild<QWidget *>(u"form"_s)->isVisibleTo(&section));
        QCOMPARE(section.findChild<QLineEdit *>(u"projectID"_s)->text(), u"77"_s);
        QVERIFY(!f.keychain.contains(MetricsConnection::key(Service::posthog, f.product.id)));
    }
};

TAVORN_TEST_MAIN(MetricsViewsTest)
#include "tst_metricsviews.moc"
