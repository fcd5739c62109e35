// End to end: the maker documents a product with Claude Code. The sheet
// makes the access; the command it shows registers Tavorn in the real
// Claude Code program; the request it copies goes to the program, whose
// scripted model writes a page through the local backend's MCP endpoint;
// the sheet's watch sees the access used and the page arrive.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "ClaudeFixture.h"
#include "DocumentSheetFixture.h"
#include "ServiceStubs.h"
#include "agents/AgentSetupInstructions.h"
#include "agents/ArrivedRow.h"
#include "agents/CopyField.h"
#include "agents/DocumentStep.h"
#include "pages/ListText.h"
#include "platform/ProcessRun.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::servicestubs;

namespace {

// A shell as the maker's terminal, with the real program on its PATH.
ProcessRequest inTerminal(const QStringList &arguments, const QString &folder)
{
    ProcessRequest request{.program = u"/bin/sh"_s, .arguments = arguments, .workingDirectory = folder};
    const QString bin = QFileInfo(realClaudePath()).absolutePath();
    request.environment.insert(u"PATH"_s, bin + u':' + request.environment.value(u"PATH"_s));
    request.timeLimit = 2min;
    return request;
}

} // namespace

class DocumentWithAIRealTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_code;
    ClaudeFixture m_claude;

private Q_SLOTS:
    void initTestCase()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        // One scripted turn calls a tool: it must not sit behind the
        // program's tool search.
        QVERIFY(m_claude.start(McpTools::atOnce));
    }

    void claudeCodeWritesAndTheSheetSeesItArrive()
    {
        DocumentSheetFixture f;
        f.open();
        f.choose(u"claudeCode"_s);
        f.create();
        const QList<CopyField *> fields = f.sheet->instructions()->fields();
        QCOMPARE(fields.first()->key(), u"command"_s);

        // The maker pastes the command into a terminal.
        const ProcessResult added
            = blockingWait(runProcess(inTerminal({u"-c"_s, fields.first()->value()}, m_code.path())), 150s);
        QVERIFY2(added.succeeded(), added.standardError.constData());

        // ... and the request, copied from the sheet, into Claude Code.
        f.sheet->copyPromptButton()->click();
        f.settle();
        const QString request = QGuiApplication::clipboard()->text();
        QCOMPARE(request, f.model().prompt());
        QCOMPARE(request.split(u'\n').size(), 11);
        const QJsonObject page{{"title", "Cobros con tarjeta"},
                               {"kind", "doc"},
                               {"area", "Pagos"},
                               {"content", "## Qué hace\n\nAlfa cobra con tarjeta."}};
        m_claude.anthropic().setScript(AnthropicScript{
            {AnthropicTurn::toolUse(u"mcp__tavorn__create_page"_s, page), AnthropicTurn::text(u"Hecho."_s)}});
        m_claude.stubs.clearRequestLog();
        const ProcessResult run = blockingWait(
            runProcess(inTerminal({u"-c"_s, u"claude -p \"$0\" --allowedTools mcp__tavorn__create_page"_s, request},
                                  m_code.path())),
            150s);
        QVERIFY2(run.succeeded(), run.standardError.constData());
        QCOMPARE(run.standardOutput.trimmed(), QByteArray("Hecho."));
        const QList<StubRequest> turns = m_claude.modelCalls();
        QCOMPARE(turns.size(), 2);
        const QByteArray asked = QJsonDocument(turns.first().bodyJson()["messages"].toArray()).toJson();
        QVERIFY(asked.contains("documentation_guide"));
        QVERIFY(QJsonDocument(turns.last().bodyJson()["messages"].toArray()).toJson().contains("tool_result"));

        // Until the watch's next pass the sheet still waits.
        QVERIFY(!f.model().connected());
        QVERIFY(f.sheet->arrivedRows().isEmpty());
        f.session.clock.advance(4s);
        QTRY_VERIFY_WITH_TIMEOUT(f.sheet->connectedLabel() && f.sheet->arrivedRows().size() == 1, 20000);
        QTRY_VERIFY(!f.model().polling());
        QCOMPARE(f.sheet->connectedLabel()->text(), u"Conectado con Claude Code"_s);
        QVERIFY(f.sheet->step(1)->isDone());
        ArrivedRow *row = f.sheet->arrivedRows().first();
        QCOMPARE(row->findChild<ListText *>(u"title"_s)->text(), u"Cobros con tarjeta"_s);
        QCOMPARE(row->findChild<ListText *>(u"badge"_s)->text(), u"Nueva"_s);
        QCOMPARE(row->findChild<ListText *>(u"area"_s)->text(), u"Pagos"_s);
        QCOMPARE(f.sheet->footerText(), u"1 página nueva · 1 área"_s);
        QVERIFY(f.sheet->step(2)->isDone());
        QCOMPARE(f.model().arrived().first().writtenBy, std::optional<QString>(u"Claude Code"_s));
    }
};

TAVORN_TEST_MAIN(DocumentWithAIRealTest)
#include "tst_documentwithai_real.moc"
