// The job row's "Parar" clicked as the desktop delivers it: the running job
// ends as stopped, its program is gone and the runner takes the next job.
#include "TavornTest.h"

#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "SessionFixture.h"
#include "WindowClicks.h"
#include "ai/AIState.h"
#include "ai/PMJobRow.h"
#include "ui/style/StyledButton.h"
#include "ui/style/ThemeApplier.h"

#include <QDir>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

class PMJobRowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

private Q_SLOTS:
    void initTestCase() { useOwnRuntimeFolder(m_runtime); }

    void stopEndsTheRunningJob()
    {
        ThemeApplier theme;
        QTemporaryDir programs;
        SessionFixture session;
        session.start();
        AIState &ai = session.state->ai();
        // It starts, says where it looks, and hangs until it is ended.
        const QByteArray body
            = "cat >/dev/null\necho '{\"type\":\"assistant\",\"message\":{\"content\":[{\"type\":\"tool_use\","
              "\"id\":\"t\",\"name\":\"Grep\",\"input\":{\"pattern\":\"TODO\"}}]}}'\nexec sleep 60\n";
        const QString program = writeScript(programs.filePath(u"claude"_s), body);
        ai.setClaudeStatus(ClaudeCode::Status{program, u"2.0.0"_s, true, u"claude.ai"_s, std::nullopt});

        auto job = ai.runPMJob(u"Documentar"_s, u"p"_s, std::nullopt, false, false);
        QTRY_COMPARE_WITH_TIMEOUT(ai.pmJob()->step, u"Buscando «TODO»…"_s, 20000);

        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *row = new PMJobRow(*session.state, *ai.pmJob(), {}, &window);
        column->addWidget(row);
        connect(&ai, &AIState::pmJobChanged, row, [row, &ai] {
            if (ai.pmJob())
                row->setJob(*ai.pmJob());
        });
        window.resize(480, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *stop = row->findChild<StyledButton *>(u"pmJobStop"_s);
        QVERIFY(stop->isVisible());
        QCOMPARE(missedAtCentre(stop), QString());
        QVERIFY(window.grab().save(QDir(outputDir()).filePath(u"pmjobrow-running.png"_s)));

        QVERIFY(clickAt(stop));
        QVERIFY(!blockingWait(std::move(job), std::chrono::seconds(20)).success);
        QCOMPARE(ai.pmJob()->error, std::optional<QString>(AIState::stoppedText));
        QVERIFY(!ai.pmJob()->running);
        QCOMPARE(ai.busyJob(), std::nullopt);
        QTRY_VERIFY(!stop->isVisible());
        QVERIFY(window.grab().save(QDir(outputDir()).filePath(u"pmjobrow-stopped.png"_s)));
    }
};

TAVORN_TEST_MAIN(PMJobRowTest)
#include "tst_pmjobrow_xvfb.moc"
