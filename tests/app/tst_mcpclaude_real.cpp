// End to end: the real Claude Code program, driven by a scripted model on
// the Anthropic stand-in, writes a page through the local backend's MCP
// endpoint, and the app's next sync brings it in marked as written by AI.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "ClaudeFixture.h"
#include "ServiceStubs.h"
#include "SessionFixture.h"
#include "agents/MCPAccess.h"
#include "ai/ClaudeRun.h"
#include "ui/style/AIWrittenBadge.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::servicestubs;
using namespace std::chrono_literals;

class McpClaudeRealTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    ClaudeFixture m_claude;

private Q_SLOTS:
    void initTestCase()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        // One scripted turn calls a tool: it must not sit behind the
        // program's tool search.
        QVERIFY(m_claude.start(McpTools::atOnce));
    }

    void aPageTheProgramCreatesArrivesMarked()
    {
        SessionFixture f;
        f.start();
        const NewAccessToken access = blockingWait(f.state->mcp().createAccessToken(u"Conectar · Claude Code"_s, true));
        const QJsonObject input{{"title", "Visión general"},
                                {"kind", "doc"},
                                {"area", "Producto"},
                                {"content", "## Qué es\n\nAlfa cobra a sus clientes."}};
        m_claude.anthropic().setScript(AnthropicScript{
            {AnthropicTurn::toolUse(u"mcp__tavorn__create_page"_s, input), AnthropicTurn::text(u"Hecho."_s)}});
        m_claude.stubs.clearRequestLog();

        const QList<ClaudeCode::Event> events
            = blockingWait(ClaudeCode::collect(ClaudeCode::run({.path = realClaudePath(),
                                                                .prompt = u"Documenta el producto."_s,
                                                                .folder = m_work.path(),
                                                                .mcpURL = *f.state->mcp().mcpURL(),
                                                                .token = access.token,
                                                                .resume = std::nullopt})),
                           120s);
        QVERIFY(!events.isEmpty());
        QCOMPARE(events.last(), ClaudeCode::Event::finished(u"Hecho."_s, false));
        QVERIFY(events.contains(ClaudeCode::Event::progress(u"Escribiendo «Visión general»…"_s)));

        // The program called the endpoint with the token, and the tool's
        // answer went back to the model.
        const auto calls = f.server.backend.requestLog().count(u"POST"_s, u"/functions/v1/mcp"_s);
        QVERIFY(calls >= 3); // initialize, tools/list, tools/call at least
        for (const devbackend::LoggedRequest &entry : f.server.backend.requestLog().entries()) {
            if (entry.path == u"/functions/v1/mcp")
                QVERIFY(entry.status == 200 || entry.status == 202 || entry.status == 405);
        }
        const QList<StubRequest> turns = m_claude.modelCalls();
        QCOMPARE(turns.size(), 2);
        const QByteArray answered = QJsonDocument(turns.last().bodyJson()["messages"].toArray()).toJson();
        QVERIFY2(answered.contains("tool_result") && answered.contains("G-1"), answered.right(2000).constData());

        f.sync();
        std::optional<PageSummary> page;
        for (const PageSummary &each : f.state->pages()) {
            if (each.title == u"Visión general")
                page = each;
        }
        QVERIFY(page);
        QCOMPARE(page->writtenBy, std::optional<QString>(u"Claude Code"_s));
        QCOMPARE(page->area, std::optional<QString>(u"Producto"_s));
        QCOMPARE(f.page(page->id).content, u"## Qué es\n\nAlfa cobra a sus clientes."_s);
        QCOMPARE(AIWrittenBadge(*page->writtenBy, false).accessibleName(), u"Escrito con IA · Claude Code"_s);
    }
};

TAVORN_TEST_MAIN(McpClaudeRealTest)
#include "tst_mcpclaude_real.moc"
