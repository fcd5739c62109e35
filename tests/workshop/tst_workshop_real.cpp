// Workshop turns end to end: the real Claude Code program in the workshop's
// worktree, driven by the stand-in's scripted model, resuming its session
// turn after turn; stopping a turn; publishing to the bare origin.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "GitRepositories.h"
#include "ServiceStubs.h"
#include "SessionFixture.h"
#include "SpecInDesign.h"
#include "ai/AIState.h"
#include "pm/PMState.h"
#include "workshop/WorkshopState.h"

#include <QJsonArray>
#include <QStandardPaths>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::servicestubs;
using namespace std::chrono_literals;

namespace {

AnthropicTurn bash(const QString &command)
{
    return AnthropicTurn::toolUse(u"Bash"_s, {{u"command"_s, command}, {u"description"_s, u"orden"_s}});
}

AnthropicTurn textThen(const QString &text, AnthropicTurn tool)
{
    tool.content.prepend(QJsonObject{{u"type"_s, u"text"_s}, {u"text"_s, text}});
    return tool;
}

const QString sleeping = u"python3 -c 'import time; time.sleep(60)'"_s;

} // namespace

class WorkshopRealTest : public QObject
{
    Q_OBJECT

    ClaudeFixture m_claude;

    // Every text the person's side sent in a model call.
    static QString sentTexts(const StubRequest &call) { return promptTexts(call.bodyJson()).join(u'\n'); }

    // The spec in design, with the clone as the product's code folder.
    struct Conversation : SpecInDesign
    {
        Conversation()
        {
            f.state->pm().setPmAutoReview(false);
            f.state->pm().setRepoFolder(clone, f.product.id);
        }

        WorkshopState &workshops() { return f.state->workshop(); }
        Workshop workshop() { return *workshops().workshop(spec.id); }
        Workshop::Message reply() { return workshop().messages.last(); }

        void awaitTurn()
        {
            if (const std::optional<BackgroundTask> task = workshops().workshopTask())
                blockingWait(task->task.join(), 240s);
            QCOMPARE(workshops().workshopRunning(), std::nullopt);
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        QVERIFY(m_claude.start());
    }

    // The opening turn edits the worktree and runs the tests: its texts are
    // joined, the result repeating the last one is not shown again, its
    // steps are kept and its session is stored. The next turn resumes it; a
    // too-big verdict marks the workshop until the next turn starts; a turn
    // asked for meanwhile is dropped. Publishing pushes the branch and takes
    // the pull request's address.
    void aConversation()
    {
        Conversation c;
        m_claude.anthropic().setScript(AnthropicScript{{
            textThen(
                u"Creo el archivo de exportación."_s,
                AnthropicTurn::toolUse(
                    u"Write"_s, {{u"file_path"_s, c.worktree() + u"/exportar.csv"_s}, {u"content"_s, u"a,b\n"_s}})),
            bash(u"npm test"_s),
            AnthropicTurn::text(u"Hecho: exporta a CSV."_s),
        }});
        const qsizetype before = m_claude.modelCallCount();
        blockingWait(c.workshops().openWorkshop(c.f.page(c.spec.id).summary()), 60s);
        QCOMPARE(c.workshops().workshopRunning(), std::optional<QUuid>(c.spec.id));
        c.awaitTurn();

        const Workshop first = c.workshop();
        QCOMPARE(first.messages.size(), 1);
        QVERIFY(first.messages[0].fromTavorn);
        QCOMPARE(first.messages[0].text, u"Creo el archivo de exportación.\n\nHecho: exporta a CSV."_s);
        QCOMPARE(first.messages[0].steps.size(), 2);
        QVERIFY(first.messages[0].steps[0].startsWith(u"Escribiendo "_s));
        QCOMPARE(first.messages[0].steps[1], u"$ npm test"_s);
        QVERIFY(first.sessionID && !first.sessionID->isEmpty());
        QFile written(first.folder + u"/exportar.csv"_s);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), "a,b\n");
        QVERIFY(!QFileInfo::exists(c.clone + u"/exportar.csv"_s));
        const QList<StubRequest> opening = m_claude.modelCalls().mid(before);
        QCOMPARE(opening.size(), 3);
        QVERIFY(sentTexts(opening[0]).contains(u"vas a construir con la persona, conversando, la spec S-7"_s));

        // Resumed: the model sees the opening prompt again in its history.
        m_claude.anthropic().setScript(
            AnthropicScript{{AnthropicTurn::text(u"Es una pantalla nueva.\n[[GRANDE]]\n"_s)}});
        c.workshops().sendToWorkshop(c.spec.id, u"Añade también una pantalla de informes"_s, true);
        QVERIFY(c.workshops().workshopRunning());
        const Workshop during = c.workshop();
        const QString key = u"workshop."_s + c.spec.id.toString(QUuid::WithoutBraces).toUpper();
        const std::optional<QString> stored = c.f.defaults.string(key);
        c.workshops().sendToWorkshop(c.spec.id, u"Y otra cosa"_s, true);
        QCOMPARE(c.workshop(), during);
        QCOMPARE(c.f.defaults.string(key), stored);
        // Stored as running, so a start after a crash knows it was cut off.
        QVERIFY(during.turnRunning);
        QVERIFY(stored->contains(u"\"turnRunning\":true"_s));
        c.awaitTurn();
        QVERIFY(!c.workshop().turnRunning);
        QVERIFY(!c.f.defaults.string(key)->contains(u"turnRunning"_s));
        QCOMPARE(c.reply().text, u"Es una pantalla nueva."_s);
        QVERIFY(c.workshop().tooBig);
        QCOMPARE(c.workshop().sessionID, first.sessionID);
        QVERIFY(sentTexts(m_claude.modelCalls().last()).contains(u"vas a construir con la persona, conversando"_s));
        QVERIFY(sentTexts(m_claude.modelCalls().last()).contains(u"Añade también una pantalla de informes"_s));

        // Publishing: Claude Code commits and pushes; the address it ends
        // with becomes the workshop's pull request.
        const QString branch = first.branch;
        m_claude.anthropic().setScript(AnthropicScript{{
            bash(u"git add -A && git commit -q -m 'S-7 Exportar a CSV'"_s),
            bash(u"git push -q -u origin "_s + branch),
            AnthropicTurn::text(u"PR abierto: https://github.com/acme/app/pull/5"_s),
        }});
        c.workshops().publishWorkshop(c.spec.id);
        QCOMPARE(c.workshop().tooBig, false);
        QCOMPARE(c.workshop().messages.at(c.workshop().messages.size() - 2).text, u"Subir y abrir PR"_s);
        c.awaitTurn();
        QCOMPARE(c.workshop().prURL, std::optional<QString>(u"https://github.com/acme/app/pull/5"_s));
        const QString remote = c.repos.remotePath(u"acme/app"_s);
        QCOMPARE(GitRepositories::git(remote, {u"show"_s, branch + u":exportar.csv"_s}), u"a,b\n"_s);
        QCOMPARE(GitRepositories::git(c.clone, {u"branch"_s, u"--show-current"_s}).trimmed(), u"main"_s);
    }

    // "Parar": the reply says so and the mark goes at once; a turn started
    // right after is not cleared by the stopped one's late end; what the
    // worktree held stays.
    void stoppingATurn()
    {
        Conversation c;
        m_claude.anthropic().setScript(AnthropicScript{{AnthropicTurn::text(u"Listo para empezar."_s)}});
        blockingWait(c.workshops().openWorkshop(c.f.page(c.spec.id).summary()), 60s);
        c.awaitTurn();
        const QString folder = c.workshop().folder;
        GitRepositories::write(folder + u"/README.md"_s, "a medias\n");

        m_claude.anthropic().setScript(AnthropicScript{{bash(sleeping), textThen(u"Compilo…"_s, bash(sleeping))}});
        const qsizetype before = m_claude.modelCallCount();
        c.workshops().sendToWorkshop(c.spec.id, u"Empieza"_s, true);
        QTRY_COMPARE_WITH_TIMEOUT(m_claude.modelCallCount(), before + 1, 120000);
        QTRY_VERIFY_WITH_TIMEOUT(c.reply().steps.contains(u"$ "_s + sleeping), 30000);
        const BackgroundTask stopped = *c.workshops().workshopTask();
        c.workshops().stopWorkshop();
        QCOMPARE(c.workshops().workshopRunning(), std::nullopt);
        QCOMPARE(c.workshops().workshopTask().has_value(), false);
        QCOMPARE(c.reply().text, u"_(Parado.)_"_s);
        QVERIFY(!c.workshop().turnRunning);

        c.workshops().sendToWorkshop(c.spec.id, u"Sigue"_s, true);
        blockingWait(stopped.task.join(), 60s);
        QCOMPARE(c.workshops().workshopRunning(), std::optional<QUuid>(c.spec.id));
        QVERIFY(c.workshops().workshopTask());
        QTRY_COMPARE_WITH_TIMEOUT(c.reply().text, u"Compilo…"_s, 120000);
        const BackgroundTask newer = *c.workshops().workshopTask();
        c.workshops().stopWorkshop();
        blockingWait(newer.task.join(), 60s);
        QCOMPARE(c.reply().text, u"Compilo…\n\n_(Parado.)_"_s);

        QFile kept(folder + u"/README.md"_s);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), "a medias\n");
        QCOMPARE(c.workshops().workshop(c.spec.id)->branch, u"tavorn/s-7-exportar-a-csv"_s);
    }
};

TAVORN_TEST_MAIN(WorkshopRealTest)
#include "tst_workshop_real.moc"
