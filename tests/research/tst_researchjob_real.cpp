// A research job end to end: the real Claude Code program, the scripted
// model of the Anthropic stand-in and the local backend's MCP endpoint.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "ServiceStubs.h"
#include "SessionFixture.h"
#include "ai/AIState.h"
#include "research/ResearchState.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::servicestubs;
using namespace std::chrono_literals;

class ResearchJobRealTest : public QObject
{
    Q_OBJECT

    ClaudeFixture m_claude;

private Q_SLOTS:
    void initTestCase()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        QVERIFY(m_claude.start());
    }

    // The question is synced before the job, so the model finds it; the
    // sections it writes come back with the syncs after it.
    void preparingAQuestion()
    {
        SessionFixture f;
        ClaudeFixture::startSession(f);
        ResearchState &research = f.state->research();
        const auto id = research.createQuestion(u"¿Cómo apuntan hoy sus gastos?"_s, u"Si hacemos recordatorios"_s);
        QVERIFY(id);
        const QString prepared
            = ResearchState::questionTemplate(u"Si hacemos recordatorios"_s)
                  .replace(u"## Con quién hablar\n"_s, u"## Con quién hablar\n\nAutónomos con facturas en papel.\n"_s)
                  .replace(u"## Lo que creías al empezar\n"_s,
                           u"## Lo que creías al empezar\n\n- Se olvidan de apuntar\n"_s);
        const qsizetype callsBefore = m_claude.modelCallCount();
        m_claude.anthropic().setScript(AnthropicScript{{
            AnthropicTurn::toolUse(u"mcp__tavorn__update_page"_s,
                                   {{u"page"_s, Uuid::lower(*id)}, {u"content"_s, prepared}}),
            AnthropicTurn::text(u"Busca primero a autónomos."_s),
        }});

        // "sync" for a pass, "job" when the job starts, "end" when it ends.
        QStringList events;
        connect(f.state.get(), &AppState::syncStatusChanged, this, [&] {
            if (f.state->syncStatus() == SyncStatus::syncing())
                events.append(u"sync"_s);
        });
        connect(&f.state->ai(), &AIState::pmJobChanged, this, [&] {
            const auto &job = f.state->ai().pmJob();
            const QString now = job && job->running ? u"job"_s : u"end"_s;
            if (job && !events.contains(now))
                events.append(now);
        });
        blockingWait(research.prepareQuestion(*id), 180s);

        const PMJob job = *f.state->ai().pmJob();
        QVERIFY2(!job.error, qPrintable(job.error.value_or(QString())));
        QCOMPARE(job.step, u"Listo: preparar la pregunta."_s);
        QCOMPARE(job.pageID, id);
        QVERIFY(m_claude.modelCallCount() > callsBefore);
        const QString prompt = ResearchState::preparePrompt(f.product.name, *id, u"¿Cómo apuntan hoy sus gastos?"_s);
        QVERIFY(prompt.contains(Uuid::lower(*id)));
        QVERIFY(m_claude.promptsSince(callsBefore).contains(prompt));
        QCOMPARE(events.first(), u"sync"_s);
        QVERIFY2(events.indexOf(u"job"_s) > 0, qPrintable(events.join(u' ')));
        QVERIFY2(events.mid(events.indexOf(u"end"_s)).count(u"sync"_s) >= 2, qPrintable(events.join(u' ')));
        QCOMPARE(f.state->section(u"Con quién hablar"_s, *id), u"Autónomos con facturas en papel."_s);
        QCOMPARE(research.beliefs(*id).size(), 1);
    }
};

TAVORN_TEST_MAIN(ResearchJobRealTest)
#include "tst_researchjob_real.moc"
