// One AI job end to end: the real Claude Code program, the scripted model of
// the Anthropic stand-in, the local backend's MCP endpoint and the desktop
// notification server on a private session bus.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "ServiceStubs.h"
#include "SessionFixture.h"
#include "ai/AIState.h"
#include "platform/DesktopNotificationCenter.h"

#include <QDBusConnection>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::servicestubs;
using namespace std::chrono_literals;

// Stands in for the desktop's notification server.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList posted; // "summary|body"

public Q_SLOTS:
    // The parameter and return types form the D-Bus signature that callers address, so the ignored
    // ones must keep their types and places.
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        posted.append(summary + u'|' + body);
        // The size after the append serves as the notification's id, so ids start at 1 and do not
        // repeat.
        return uint(posted.size());
    }
};

// The scripted model makes the real program call a tool, the backend stores the page, and the app
// reports progress, synchronises and notifies. The test watches that chain from the app's side.
class PMJobRealTest : public QObject
{
    Q_OBJECT

    ClaudeFixture m_claude;

private Q_SLOTS:
    void initTestCase()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        // When this check fails, QtTest does not run the test function, so the job is not tried
        // without its fixture.
        QVERIFY(m_claude.start());
    }

    void aJobWritesAPageAndEnds()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "needs a session bus");
        NotificationServer server;
        // Registration fails if another process already owns this name, which is why a private bus
        // is needed and not the user's desktop session.
        QVERIFY(bus.registerService(u"org.freedesktop.Notifications"_s));
        QVERIFY(bus.registerObject(u"/org/freedesktop/Notifications"_s, &server, QDBusConnection::ExportAllSlots));
        // Declared before the session fixture, so it is destroyed after it: the state in that
        // fixture is given a pointer to this object.
        DesktopNotificationCenter center;

        SessionFixture f;
        f.start();
        f.state->setSelectedProductID(f.product.id);
        f.state->ai().setNotificationCenter(&center);
        f.state->ai().setClaudeStatus(ClaudeFixture::signedIn());
        // Two turns: the first has the model call the page tool, and the second is the closing
        // text, expected below as the job's summary.
        m_claude.anthropic().setScript(AnthropicScript{{
            AnthropicTurn::toolUse(u"mcp__tavorn__create_page"_s,
                                   {{u"title"_s, u"Visión general"_s},
                                    {u"kind"_s, u"doc"_s},
                                    {u"product"_s, Uuid::lower(f.product.id)},
                                    {u"content"_s, u"## Qué es\n\nAlfa."_s}}),
            AnthropicTurn::text(u"He escrito la visión general."_s),
        }});

        QStringList steps;
        connect(&f.state->ai(), &AIState::pmJobChanged, this, [&] {
            const auto &job = f.state->ai().pmJob();
            // The signal can come again while the step is unchanged, so a step equal to the last
            // one recorded is left out.
            if (job && (steps.isEmpty() || steps.last() != job->step))
                steps.append(job->step);
        });
        // Each sync pass as it starts: while the job runs or after it ended.
        QStringList passes;
        connect(f.state.get(), &AppState::syncStatusChanged, this, [&] {
            // Records the start of a pass and ignores the other status changes. A job that is
            // missing or no longer running counts as after.
            if (f.state->syncStatus() == SyncStatus::syncing())
                passes.append(f.state->ai().pmJob() && f.state->ai().pmJob()->running ? u"during"_s : u"after"_s);
        });
        f.server.backend.clearRequestLog();
        const qsizetype loadsBefore = f.server.requests(u"GET"_s, u"/rest/v1/pm_insights"_s).size();

        // The real program has to start and go through both turns, hence a limit of three minutes.
        const bool ran = blockingWait(
            f.state->ai().runPM(u"Documentar el producto"_s, u"Documenta el producto."_s, std::nullopt, true, false),
            180s);
        QVERIFY2(ran, qPrintable(f.state->ai().pmJob()->error.value_or(QString())));

        QVERIFY2(steps.contains(u"Escribiendo «Visión general»…"_s), qPrintable(steps.join(u" / "_s)));
        // The closing step puts the job's title in mid-sentence, so its first letter turns lower
        // case: Documentar becomes documentar.
        QCOMPARE(steps.last(), u"Listo: documentar el producto."_s);
        QCOMPARE(f.state->ai().pmJob()->summary, std::optional<QString>(u"He escrito la visión general."_s));
        // The page write's sync while the job went on, and one more after it.
        QCOMPARE(passes, (QStringList{u"during"_s, u"after"_s}));
        // Looks at the state's own list, so the page must have come back through a sync and not
        // merely have reached the server.
        QVERIFY(std::ranges::any_of(f.state->pages(),
                                    [](const PageSummary &page) { return page.title == u"Visión general"; }));
        // Two loads, the same number as the passes listed above. Counting from loadsBefore keeps
        // those of the start-up out.
        QCOMPARE(f.server.requests(u"GET"_s, u"/rest/v1/pm_insights"_s).size() - loadsBefore, 2);
        // The notification travels over the bus to an object in this same process, so it needs the
        // event loop to run and may arrive after the job has ended. Here the title keeps its
        // capital letter.
        QTRY_COMPARE(server.posted, QStringList{u"Tavorn ha terminado|Documentar el producto"_s});
    }
};

TAVORN_TEST_MAIN(PMJobRealTest)
#include "tst_pmjob_real_dbus.moc"
