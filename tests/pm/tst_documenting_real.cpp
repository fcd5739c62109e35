// Documenting a product from a folder on Claude Code, end to end: the real
// program, the scripted model of the Anthropic stand-in and the local
// backend's MCP endpoint.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "GitRepositories.h"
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

namespace {

QString golden(const QString &name)
{
    QFile file(QFINDTESTDATA(u"golden/"_s + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing golden file %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// Every text a request to the model carried.
QStringList promptTexts(const QJsonObject &body)
{
    QStringList texts;
    for (const QJsonValue &message : body.value(u"messages"_s).toArray()) {
        const QJsonValue content = message.toObject().value(u"content"_s);
        if (content.isString())
            texts.append(content.toString());
        for (const QJsonValue &block : content.toArray())
            texts.append(block.toObject().value(u"text"_s).toString());
    }
    return texts;
}

} // namespace

class DocumentingRealTest : public QObject
{
    Q_OBJECT

    ServiceStubs m_stubs;
    QTemporaryDir m_runtime;

private Q_SLOTS:
    void initTestCase()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        useOwnRuntimeFolder(m_runtime);
        QVERIFY(m_stubs.start());
        writeClaudeSettings(m_stubs.baseUrl(u"anthropic"_s).toString());
    }

    // The prompt as written, the folder kept, and the job row pointing at the
    // overview the AI wrote.
    void documentsAFolder()
    {
        SessionFixture f;
        f.start();
        f.state->setSelectedProductID(f.product.id);
        f.state->ai().setClaudeStatus(
            ClaudeCode::Status{realClaudePath(), std::nullopt, true, std::nullopt, std::nullopt});
        const QString folder = QDir::home().filePath(u"alfa"_s);
        GitRepositories::write(folder + u"/README.md"_s, "# Alfa\n\nUna tienda.\n");
        m_stubs.anthropic().setScript(AnthropicScript{{
            AnthropicTurn::toolUse(u"mcp__tavorn__create_page"_s,
                                   {{u"title"_s, u"Visión general"_s},
                                    {u"kind"_s, u"doc"_s},
                                    {u"product"_s, Uuid::lower(f.product.id)},
                                    {u"content"_s, u"## Qué es\n\nUna tienda."_s}}),
            AnthropicTurn::text(u"He documentado Alfa.\nUna guía y nada más."_s),
        }});
        const qsizetype callsBefore
            = m_stubs.requestLog().matching(u"anthropic"_s, u"POST"_s, u"/v1/messages"_s).size();

        blockingWait(f.state->pm().documentProduct(folder), 180s);

        const PMJob job = *f.state->ai().pmJob();
        QVERIFY2(!job.error, qPrintable(job.error.value_or(QString())));
        QCOMPARE(job.title, u"Documentar Alfa"_s);
        QCOMPARE(job.step, u"Listo: documentar alfa."_s);
        QCOMPARE(job.summary, std::optional(u"He documentado Alfa.\nUna guía y nada más."_s));
        QCOMPARE(f.state->pm().repoFolder(f.product.id), std::optional(folder));
        const std::optional<PageSummary> overview = f.state->github().overviewPage();
        QVERIFY(overview);
        QCOMPARE(overview->title, u"Visión general"_s);
        QCOMPARE(job.pageID, overview->id);
        QCOMPARE(f.page(overview->id).content, u"## Qué es\n\nUna tienda."_s);

        const QList<StubRequest> calls
            = m_stubs.requestLog().matching(u"anthropic"_s, u"POST"_s, u"/v1/messages"_s).mid(callsBefore);
        const QString prompt = golden(u"document.txt"_s);
        QVERIFY(std::ranges::any_of(
            calls, [&](const StubRequest &call) { return promptTexts(call.bodyJson()).contains(prompt); }));
    }
};

TAVORN_TEST_MAIN(DocumentingRealTest)
#include "tst_documenting_real.moc"
