// Checking a decision against the figures end to end: Stripe read from its
// stand-in, the real Claude Code program with the scripted model of the
// Anthropic stand-in, and the local backend's MCP endpoint, through which
// the model rewrites the page.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "AppearancePictures.h"
#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "MetricsServices.h"
#include "SessionFixture.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "platform/SkeletonDate.h"
#include "services/metrics/DecisionMeasureRow.h"
#include "services/metrics/MetricsConnection.h"
#include "services/metrics/MetricsState.h"
#include "ui/style/Theme.h"
#include "ui/style/WrappedText.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::servicestubs;
using namespace std::chrono_literals;

namespace {

// Forty subscriptions at 1200 cents a month make an MRR of 40 × 12 = 480 €, and the single charge
// leaves 48000 − 1200 = 46800 cents, or 468 €. The expected figures and the scripted verdict
// further down rest on these numbers, so change them together.
QJsonObject stripeAccount()
{
    const QJsonObject price{{u"unit_amount"_s, 1200},
                            {u"currency"_s, u"eur"_s},
                            {u"recurring"_s, QJsonObject{{u"interval"_s, u"month"_s}}}};
    QJsonArray subscriptions;
    for (int i = 0; i < 40; ++i)
        subscriptions.append(
            QJsonObject{{u"items"_s, QJsonObject{{u"data"_s, QJsonArray{QJsonObject{{u"price"_s, price}}}}}}});
    const QJsonArray charges{QJsonObject{{u"paid"_s, true}, {u"amount"_s, 48000}, {u"amount_refunded"_s, 1200}}};
    return {{u"subscriptions"_s, QJsonObject{{u"data"_s, subscriptions}}},
            {u"charges"_s, QJsonObject{{u"data"_s, charges}}}};
}

// The prompt quotes this heading by name, so both must keep the same wording. The text ends in a
// line break; the one added before the verdict then leaves a blank line ahead of the new heading.
const QString decisionText = u"Subimos el plan a 12 € al mes.\n\n## Cómo sabremos si acertamos\n\nSeguimos con "
                             "50 clientes de pago o más.\n"_s;

} // namespace

class CheckWithDataRealTest : public QObject
{
    Q_OBJECT

    MetricsServices m_services;
    // Built from the stubs inside m_services, so it must stay declared after it: members are
    // constructed in declaration order.
    ClaudeFixture m_claude{m_services.stubs};

private Q_SLOTS:
    void initTestCase()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        QVERIFY(m_claude.start());
    }

    // "Comprobar con Tavorn" reads Stripe again, sends the figures in the
    // prompt, and the verdict the model writes comes back into the page:
    // the row then shows it in red.
    void checkingADecision_data() { appearanceRows(); }
    void checkingADecision()
    {
        const PictureAppearance appearance;
        SessionFixture f;
        LocalPage decision = SignedInBackend::newPage(f.product.id, u"Subir el precio"_s, decisionText, std::nullopt, 1,
                                                      PageKind::decision);
        // The page is written before the session starts because measurablePages() is compared
        // below without any waiting.
        f.server.writePage(decision);
        ClaudeFixture::startSession(f);
        MetricsState &metrics = f.state->metrics();
        metrics.setEndpoints(m_services.endpoints());
        m_services.stripe(stripeAccount());
        m_services.stubs.clearRequestLog();
        // One name serves both stores: the keychain holds the secret under it, and the settings
        // hold the connection's JSON.
        const QString name = MetricsConnection::key(Service::stripe, f.product.id);
        f.keychain.save(MetricsServices::stripeKey.toUtf8(), name);
        f.defaults.setValue(name, QJsonDocument(MetricsConnection{u"Cuenta de Stripe"_s, {}, {}}.toJson()).toJson());
        QCOMPARE(titles(metrics.measurablePages()), QStringList{u"Subir el precio"_s});

        DecisionMeasureRow row(*f.state, metrics.measurablePages().first());
        row.resize(720, row.sizeHint().height());
        QCOMPARE(row.findChild<QAbstractButton *>(u"check"_s)->text(), u"Comprobar con Tavorn"_s);

        // The verdict repeats the figures of stripeAccount(). Its first line opens in bold, which
        // the row must show without the asterisks.
        const QString verdict = u"## Lo que dicen los datos\n\n**No se cumple**: hay 40 clientes de pago, no 50.\n"
                                "- 40 clientes de pago\n- 468 € cobrados en 30 días\nSiguiente paso: preguntar a "
                                "quien se dio de baja."_s;
        // Two model turns: the first calls the MCP tool with the whole page, old text included,
        // and the second ends the conversation with plain text.
        m_claude.anthropic().setScript(AnthropicScript{{
            AnthropicTurn::toolUse(
                u"mcp__tavorn__update_page"_s,
                {{u"page"_s, Uuid::lower(decision.id)}, {u"content"_s, decisionText + u"\n"_s + verdict}}),
            AnthropicTurn::text(u"Escrito."_s),
        }});
        // Taken before the click, so promptsSince() looks only at the calls this check causes.
        const qsizetype callsBefore = m_claude.modelCallCount();
        row.findChild<QAbstractButton *>(u"check"_s)->click();
        // The job is tested for existence before it is read, since there may be none just after
        // the click. The page id ties it to this decision, and the limit of three minutes leaves
        // room for a real program to run.
        QTRY_VERIFY_WITH_TIMEOUT(f.state->ai().pmJob() && !f.state->ai().pmJob()->running
                                     && f.state->ai().pmJob()->pageID == decision.id,
                                 180'000);

        const PMJob job = *f.state->ai().pmJob();
        QVERIFY2(!job.error, qPrintable(job.error.value_or(QString())));
        QCOMPARE(job.title, u"Comprobar con los datos"_s);
        // One reading of Stripe is two requests, one for subscriptions and one for charges.
        QCOMPARE(m_services.requests(u"stripe"_s), 2);
        const QString figures = u"Stripe: MRR "_s + MetricsRevenue::money(u"EUR"_s, 480)
            + u", clientes de pago 40, cobrado en 30 días "_s + MetricsRevenue::money(u"EUR"_s, 468);
        QCOMPARE(metrics.metricsContext().value_or(QString()), figures);
        // The prompt is spelled out in full rather than built with checkPrompt(), so the
        // comparison below can catch a change of wording. Its date comes from the fixture's clock,
        // in local time.
        const QString prompt
            = u"Eres Tavorn, el PM del producto «Alfa». No preguntes.\nLee con get_page la página «Subir el precio» "
              "(id "_s
            + Uuid::lower(decision.id)
            + u"). Su sección «Cómo sabremos si acertamos» dice qué esperábamos. Las cifras reales de hoy ("_s
            + SkeletonDate::format(f.clock.now().toLocalTime().date(), "yMMMd") + u") son: «"_s + figures
            + u"».\nEscribe con update_page, conservando todo lo demás, la sección «## Lo que dicen los datos» "
              "(sustitúyela si ya existe) con:\nuna primera línea con el veredicto (**Vamos bien**, **Aún no se "
              "sabe** o **No se cumple**) y por qué en una frase; 2 a 4 líneas «- » con las cifras que lo "
              "justifican; si no se puede medir con lo que hay, di qué evento habría que medir y cómo llamarlo, o "
              "qué servicio conectar; y una línea «Siguiente paso:» concreta. No inventes cifras."_s;
        QCOMPARE(MetricsState::checkPrompt(f.product.name, u"Subir el precio"_s, decision.id,
                                           f.clock.now().toLocalTime().date(), figures),
                 prompt);
        // checkPrompt() returning the right text does not show that it was sent, so the prompt is
        // also looked for among those the model received.
        QVERIFY(m_claude.promptsSince(callsBefore).contains(prompt));

        // The finished job and the rewritten page reach the state separately, so the result and
        // the button's new label are waited for.
        QTRY_VERIFY(metrics.measureResult(decision.id).startsWith(u"**No se cumple**"_s));
        QTRY_COMPARE(row.findChild<QAbstractButton *>(u"check"_s)->text(), u"Volver a comprobar"_s);
        auto *line = row.findChild<WrappedText *>(u"verdict"_s);
        // Only the first line of the section is shown, with its bold marks removed; the list and
        // the next step stay in the page.
        QCOMPARE(line->text(), u"No se cumple: hay 40 clientes de pago, no 50."_s);
        QCOMPARE(Theme::color(line->color()), Theme::color(Theme::red));
        QVERIFY(appearance.save(row, u"metrics-checked-row"_s));
    }
};

// The class uses Q_OBJECT inside a .cpp, so the .moc include that follows must stay for its
// meta-object code to be compiled.
TAVORN_TEST_MAIN(CheckWithDataRealTest)
#include "tst_checkwithdata_real.moc"
