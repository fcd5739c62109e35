// Documenting a product from a folder on Claude Code, end to end: the real
// program, the scripted model of the Anthropic stand-in and the local
// backend's MCP endpoint.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "GitRepositories.h"
#include "GoldenFile.h"
#include "ServiceStubs.h"
#include "SessionFixture.h"
#include "ai/AIState.h"
#include "github/GitHubFeature.h"
#include "pm/PMState.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::servicestubs;
using namespace std::chrono_literals;

// Drives documentProduct with the real Claude Code program and checks both what the model was sent
// and what the job left behind. The fixture started in initTestCase is shared by the slots, while
// the test opens its own session on it. The model's turns must be scripted before the job starts,
// because the program asks for them as it runs.
class DocumentingRealTest : public QObject
{
    Q_OBJECT

    ClaudeFixture m_claude;

private Q_SLOTS:
    void initTestCase()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        QVERIFY(m_claude.start());
    }

    // The prompt as written, the folder kept, and the job row pointing at the
    // overview the AI wrote.
    void documentsAFolder()
    {
        SessionFixture f;
        ClaudeFixture::startSession(f);
        const QString folder = QDir::home().filePath(u"alfa"_s);
        GitRepositories::write(folder + u"/README.md"_s, "# Alfa\n\nUna tienda.\n");
        // The first turn has the program call the page tool with the product's id in lower case;
        // the second is plain text and must come back whole, line break included, as the job's
        // summary.
        m_claude.anthropic().setScript(AnthropicScript{{
            AnthropicTurn::toolUse(u"mcp__tavorn__create_page"_s,
                                   {{u"title"_s, u"Visión general"_s},
                                    {u"kind"_s, u"doc"_s},
                                    {u"product"_s, Uuid::lower(f.product.id)},
                                    {u"content"_s, u"## Qué es\n\nUna tienda."_s}}),
            AnthropicTurn::text(u"He documentado Alfa.\nUna guía y nada más."_s),
        }});
        // The fixture outlives a single test, so this count lets promptsSince leave out calls made
        // before the job.
        const qsizetype callsBefore = m_claude.modelCallCount();

        blockingWait(f.state->pm().documentProduct(folder), 180s);

        // The finished job stays in the AI state, so its row can still be read after the wait.
        const PMJob job = *f.state->ai().pmJob();
        QVERIFY2(!job.error, qPrintable(job.error.value_or(QString())));
        QCOMPARE(job.title, u"Documentar Alfa"_s);
        QCOMPARE(job.step, u"Listo: documentar Alfa."_s);
        QCOMPARE(job.summary, std::optional(u"He documentado Alfa.\nUna guía y nada más."_s));
        QCOMPARE(f.state->pm().repoFolder(f.product.id), std::optional(folder));
        const std::optional<PageSummary> overview = f.state->github().overviewPage();
        QVERIFY(overview);
        QCOMPARE(overview->title, u"Visión general"_s);
        QCOMPARE(job.pageID, overview->id);
        QCOMPARE(f.page(overview->id).content, u"## Qué es\n\nUna tienda."_s);

        QVERIFY(m_claude.promptsSince(callsBefore).contains(TAVORN_GOLDEN(u"document.txt"_s)));
    }
};

TAVORN_TEST_MAIN(DocumentingRealTest)
#include "tst_documenting_real.moc"
