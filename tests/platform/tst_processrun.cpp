/*
 * Runs real programs through runProcess() and checks the exit code, both outputs and the errors
 * thrown for a missing program or a spent time limit. Each test fills a ProcessRequest and blocks
 * on the result with test::blockingWait(), through which a failed run's exception reaches the
 * test.
 */
#include "BlockingWait.h"
#include "TavornTest.h"
#include "platform/ProcessRun.h"
#include "platform/ProcessStart.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tavorn {

namespace {

ProcessRequest shell(const QString &script)
{
    ProcessRequest request;
    request.program = u"/bin/sh"_s;
    request.arguments = {u"-c"_s, script};
    return request;
}

} // namespace

class ProcessRunTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void collectsBothOutputsWhole()
    {
        // Each output is far beyond what a pipe holds.
        const ProcessResult result = test::blockingWait(
            runProcess(shell(u"head -c 1000000 /dev/zero; head -c 900000 /dev/zero >&2; exit 3"_s)));
        QCOMPARE(result.exitCode, 3);
        QCOMPARE(result.standardOutput.size(), 1000000);
        QCOMPARE(result.standardError.size(), 900000);
    }

    // With no arguments cat copies its standard input until that ends, so it finishes within the 5
    // s only if the run gives it an input that is already at its end.
    void givesNoStandardInput()
    {
        ProcessRequest request;
        request.program = u"/bin/cat"_s;
        const ProcessResult result = test::blockingWait(runProcess(std::move(request)), 5s);
        QVERIFY(result.succeeded());
        QVERIFY(result.standardOutput.isEmpty());
    }

    void killsARunPastItsLimit()
    {
        ProcessRequest request = shell(u"sleep 30"_s);
        request.timeLimit = 200ms;
        QElapsedTimer clock;
        clock.start();
        // The 200 ms limit is far below the 30 s sleep, so an elapsed time under 10 s tells a run
        // that was cut short from one that was waited out.
        QVERIFY_THROWS_EXCEPTION(TimeoutError, test::blockingWait(runProcess(std::move(request))));
        QVERIFY(clock.elapsed() < 10'000);
    }

    void failsAtOnceWithoutTheProgram()
    {
        ProcessRequest request;
        request.program = u"/nonexistent/git"_s;
        QVERIFY_THROWS_EXCEPTION(ProcessStartError, test::blockingWait(runProcess(std::move(request)), 5s));
    }

    void discardsOutputWhenAsked()
    {
        ProcessRequest request = shell(u"echo fuera; echo dentro >&2"_s);
        // This covers standard output only: "fuera" is lost, while "dentro" and echo's newline
        // still come back as standard error.
        request.keepOutput = false;
        const ProcessResult result = test::blockingWait(runProcess(std::move(request)));
        QVERIFY(result.standardOutput.isEmpty());
        QCOMPARE(result.standardError, "dentro\n");
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::ProcessRunTest)
#include "tst_processrun.moc"
