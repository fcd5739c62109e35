// The page review and the daily search end to end: the real Claude Code
// program, the scripted model of the Anthropic stand-in and the local
// backend's MCP endpoint, where the comments and insights are written.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "ServiceStubs.h"
#include "SessionFixture.h"
#include "ai/AIState.h"
#include "pm/PMState.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::servicestubs;
using namespace std::chrono_literals;

namespace {

// Every text the requests to the model carried since `from`.
QJsonObject insightArgument(const QString &title)
{
    return {{u"kind"_s, u"review"_s},
            {u"title"_s, title},
            {u"reason"_s, u"Lo piden."_s},
            {u"action_label"_s, u"Hacerlo"_s},
            {u"action_prompt"_s, u"Hazlo."_s}};
}

} // namespace

class PMJobsRealTest : public QObject
{
    Q_OBJECT

    ClaudeFixture m_claude;

private Q_SLOTS:
    void initTestCase()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        QVERIFY(m_claude.start());
    }

    // A launched spec is reviewed with its phase's role and no exit
    // criterion; the comment the model leaves shows once the job ends.
    void reviewingALaunchedSpec()
    {
        SessionFixture f;
        LocalPage spec
            = SignedInBackend::newPage(f.product.id, u"Exportar a CSV"_s, u"Se exporta todo a CSV.\n\nSin límites."_s,
                                       std::nullopt, 1, PageKind::spec);
        spec.status = PageStatus::launched;
        f.server.writePage(spec);
        ClaudeFixture::startSession(f);
        const PageSummary page = f.page(spec.id).summary();
        QVERIFY(page.code());

        const qsizetype before = m_claude.modelCallCount();
        m_claude.anthropic().setScript(AnthropicScript{{
            AnthropicTurn::toolUse(u"mcp__tavorn__add_comment"_s,
                                   {{u"page"_s, Uuid::lower(spec.id)},
                                    {u"quote"_s, u"Sin límites."_s},
                                    {u"body"_s, u"¿Y un fichero de 2 GB?"_s}}),
            AnthropicTurn::text(u"Bien, falta el caso de los ficheros grandes."_s),
        }});
        blockingWait(f.state->pm().reviewPage(spec.id), 180s);

        const PMJob job = *f.state->ai().pmJob();
        QVERIFY2(!job.error, qPrintable(job.error.value_or(QString())));
        QCOMPARE(job.title, u"Revisar "_s + *page.code());
        QCOMPARE(job.pageID, std::nullopt);
        const QString prompt = PMState::reviewPrompt(f.product.name, page);
        QCOMPARE(prompt.split(u'\n').at(1),
                 u"Está en fase Lanzada: tu papel aquí es «Mira si funciona con su métrica y qué se aprendió». "
                 "Revisa sobre todo eso."_s);
        QVERIFY(m_claude.promptsSince(before).contains(prompt));
        const QList<PMComment> comments = f.state->pm().pmComments().value(spec.id);
        QCOMPARE(comments.size(), 1);
        QCOMPARE(comments.first().quote, u"Sin límites."_s);
        QCOMPARE(comments.first().body, u"¿Y un fichero de 2 GB?"_s);
    }

    // Each successful search counts what it added and marks the day; a
    // failed one changes neither.
    void dailySearches()
    {
        SessionFixture f;
        ClaudeFixture::startSession(f);
        PMState &pm = f.state->pm();
        const QString product = Uuid::lower(f.product.id);
        auto search = [&](QList<AnthropicTurn> turns) {
            m_claude.anthropic().setScript(AnthropicScript{turns});
            blockingWait(pm.refreshInsights(), 180s);
            return f.state->ai().pmJob()->summary.value_or(u"(ninguno)"_s);
        };
        auto adding = [&](const QStringList &titles) {
            QJsonArray insights;
            for (const QString &title : titles)
                insights.append(insightArgument(title));
            return QList<AnthropicTurn>{AnthropicTurn::toolUse(u"mcp__tavorn__set_insights"_s,
                                                               {{u"product"_s, product}, {u"insights"_s, insights}}),
                                        AnthropicTurn::text(u"Hecho."_s)};
        };

        const qsizetype before = m_claude.modelCallCount();
        QCOMPARE(search(adding({u"Falta S-3"_s})), u"1 aviso nuevo."_s);
        QCOMPARE(pm.insightsAt(f.product.id), f.clock.now());
        // Nothing is linked: the context is the advice on what to connect.
        const QString context = pm.productionContext();
        QVERIFY2(context.startsWith(u"servicios que convendría conectar, si encajan con el producto: GitHub ("_s),
                 qPrintable(context));
        QVERIFY(m_claude.promptsSince(before).contains(
            PMState::insightsPrompt(f.product.name, context, u"ninguno"_s, 0, {})));

        f.clock.advance(3600s);
        const qsizetype second = m_claude.modelCallCount();
        QCOMPARE(search(adding({u"Idea 1"_s, u"Idea 2"_s, u"Idea 3"_s})), u"3 avisos nuevos."_s);
        QCOMPARE(pm.pmInsights().size(), 4);
        QVERIFY(m_claude.promptsSince(second).join(u'\n').contains(u"abiertos la persona (no los repitas ni los "
                                                                   "reformules): «Falta S-3»."_s));

        f.clock.advance(3600s);
        QCOMPARE(search({AnthropicTurn::text(u"Nada."_s)}), u"Nada nuevo desde la última vez."_s);
        const QDateTime marked = f.clock.now();
        QCOMPARE(pm.insightsAt(f.product.id), marked);

        f.clock.advance(3600s);
        search({AnthropicTurn::failure(400, u"Solicitud no válida"_s)});
        QVERIFY(f.state->ai().pmJob()->error);
        QCOMPARE(pm.insightsAt(f.product.id), marked);
    }
};

TAVORN_TEST_MAIN(PMJobsRealTest)
#include "tst_pmjobs_real.moc"
