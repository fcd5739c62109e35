/*
 * Tests the building blocks for asynchronous work: blocking waits, tasks shared by several
 * callers, detached tasks, process starts, cancellation, one-at-a-time holds and the manual clock.
 * Small coroutines in front supply the cases, some finishing after a short sleep, others held
 * until a `Completion` is finished by the test. QCoro tasks run up to their first suspension as
 * soon as they are called, and many checks depend on that. Objects passed by reference must
 * outlive the coroutine that uses them.
 */
#include "TavornTest.h"

#include "BlockingWait.h"
#include "platform/CancellationToken.h"
#include "platform/Clock.h"
#include "platform/DetachedTask.h"
#include "platform/InFlight.h"
#include "platform/ProcessStart.h"
#include "platform/SharedTask.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;
using namespace tavorn;
using tavorn::test::blockingWait;

namespace {

// Takes its clock as a parameter so the same coroutine can run in real time or be stepped by a
// manual clock.
QCoro::Task<int> answerLater(Clock &clock, int value)
{
    co_await clock.sleep(10ms);
    co_return value;
}

QCoro::Task<QString> textLater()
{
    co_await Clock::system().sleep(1ms);
    co_return u"valor"_s;
}

QCoro::Task<int> failLater()
{
    // Suspends before failing, so the exception is raised after the caller has its task and must
    // be carried to whoever waits for it.
    co_await Clock::system().sleep(1ms);
    throw Error(u"fallo"_s);
}

// The message is taken by value: the coroutine reads it after the sleep, when a caller's temporary
// would be gone.
QCoro::Task<void> failAfter(std::chrono::milliseconds delay, QString message)
{
    co_await Clock::system().sleep(delay);
    throw Error(message);
}

// Waits until `release` finishes: longer than any wait of the test.
QCoro::Task<void> untilReleased(Completion &release)
{
    co_await qCoro(&release, &Completion::finished);
}

// Counts its runs and finishes when `release` finishes.
struct Pass
{
    int runs = 0;
    Completion release;
    QCoro::Task<int> run()
    {
        // Kept in a local before suspending, so the result tells which run produced it even if
        // another one started meanwhile.
        const int mine = ++runs;
        // A completion that is already done would not signal again, and waiting for it would never
        // end.
        if (!release.isDone())
            co_await qCoro(&release, &Completion::finished);
        co_return mine;
    }
};

// Runs once per key at a time: a second call while the first is held
// returns false at once.
QCoro::Task<bool> heldUntil(InFlight &running, QString key, Completion &release, bool fail)
{
    // The hold lives in the coroutine's frame, so the key is freed when the flow returns and also
    // when it throws.
    const auto hold = running.tryHold(key);
    if (!hold)
        co_return false;
    co_await qCoro(&release, &Completion::finished);
    if (fail)
        throw Error(u"fallo"_s);
    co_return true;
}

QCoro::Task<QString> startOrError(QString program)
{
    QProcess process;
    try {
        co_await startProcess(process, program, {});
    } catch (const ProcessStartError &error) {
        co_return error.message();
    }
    // The process must have ended before the local `QProcess` is destroyed at the end of the
    // coroutine.
    process.waitForFinished();
    co_return u"started"_s;
}

} // namespace

class AsyncTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void waitForReturnsAndRethrows()
    {
        QCOMPARE(blockingWait(answerLater(Clock::system(), 4)), 4);
        QVERIFY_THROWS_EXCEPTION(Error, blockingWait(failLater()));
    }

    void waitForTimesOut()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        Completion release;
        // Nothing finishes `release` during this wait, so the 50 ms limit is the one way out. The
        // bound on the next line is wide to allow for slow machines and just rules out a hang.
        QVERIFY_THROWS_EXCEPTION(TimeoutError, blockingWait(untilReleased(release), 50ms));
        QVERIFY(elapsed.elapsed() < 5000);
        // The abandoned task resumes on the next turn of the event loop, ends
        // and frees itself (left waiting, it would leak).
        release.finish();
        QCoreApplication::processEvents();
    }

    void joinersShareOnePass()
    {
        Pass pass;
        // The pass runs up to its wait right here, so both joins below find it under way and
        // neither starts a second one.
        auto shared = SharedTask<int>::start(pass.run());
        QVERIFY(shared.isRunning());
        auto first = shared.join();
        auto second = shared.join();
        QTimer::singleShot(5, &pass.release, &Completion::finish);
        QCOMPARE(blockingWait(std::move(first)), 1);
        // By now the pass has finished while the first joiner was waiting. The second still gets
        // 1, the number of the single run.
        QCOMPARE(blockingWait(std::move(second)), 1);
        QCOMPARE(pass.runs, 1);
        QVERIFY(shared.isFinished());
        QCOMPARE(blockingWait(shared.join()), 1); // joining a finished task answers at once
    }

    void everyJoinerGetsTheWholeValue()
    {
        // QCoro 0.8 moves from an lvalue handed to co_return: a second joiner
        // must not find the text gone.
        auto shared = SharedTask<QString>::start(textLater());
        auto first = shared.join();
        auto second = shared.join();
        QCOMPARE(blockingWait(std::move(first)), u"valor"_s);
        QCOMPARE(blockingWait(std::move(second)), u"valor"_s);
        QCOMPARE(blockingWait(shared.join()), u"valor"_s);
    }

    void joinersSeeTheException()
    {
        auto shared = SharedTask<int>::start(failLater());
        QVERIFY_THROWS_EXCEPTION(Error, blockingWait(shared.join()));
        // The task has already failed at this point, so the exception must be kept and thrown
        // again for later joiners.
        QVERIFY_THROWS_EXCEPTION(Error, blockingWait(shared.join()));
    }

    void detachedFailuresGoToTheHandlerWhileTheContextLives_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<bool>("reported");
        QTest::newRow("context alive") << u"alive"_s << true;
        // A failure whose context has been destroyed is dropped. That differs from having no
        // context, the next row, where nothing limits the handler's life and the failure is
        // reported.
        QTest::newRow("context gone") << u"gone"_s << false;
        QTest::newRow("no context") << u"none"_s << true;
    }

    void detachedFailuresGoToTheHandlerWhileTheContextLives()
    {
        QFETCH(QString, context);
        QFETCH(bool, reported);
        auto owner = std::make_unique<QObject>();
        QStringList failures;
        Completion done;
        startDetached(context == u"none"_s ? nullptr : owner.get(), failAfter(5ms, u"fallo"_s),
                      [&failures](const std::exception &error) { failures << messageOf(error); });
        // The second task ends after the first: its handler marks the end.
        startDetached(nullptr, failAfter(20ms, u"fin"_s), [&done](const std::exception &) { done.finish(); });
        // The event loop has not turned since the start, so the context is gone before the first
        // task can fail.
        if (context == u"gone"_s)
            owner.reset();
        // Set up before the event loop runs, so the signal cannot be missed.
        QSignalSpy finished(&done, &Completion::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(failures, reported ? QStringList{u"fallo"_s} : QStringList());
    }

    void detachedActionKeepsItsCapturesUntilItEnds()
    {
        QString seen;
        bool failed = false;
        Completion done;
        {
            // Gone from this scope at once; its captures are read after a
            // suspension.
            auto action = [text = u"capturado"_s, &seen, &done]() -> QCoro::Task<void> {
                co_await Clock::system().sleep(5ms);
                // Captures belong to the lambda object and not to the coroutine's frame. This read
                // after a suspension works only if `startDetached` keeps the lambda itself until
                // the task ends.
                seen = text;
                done.finish();
            };
            startDetached(nullptr, std::move(action), [&failed](const std::exception &) { failed = true; });
        }
        QSignalSpy finished(&done, &Completion::finished);
        // `wait` looks for a new signal, so a task that has already finished is asked about first.
        QVERIFY(done.isDone() || finished.wait(5000));
        QCOMPARE(seen, u"capturado"_s);
        QVERIFY(!failed); // a task that ends well calls no handler
    }

    void processStartFailsAtOnce()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        const QString message = blockingWait(startOrError(u"/nonexistent/tavorn-no-such-program"_s), 5s);
        QVERIFY2(message.startsWith(u"No se ha podido iniciar"_s), qPrintable(message));
        // Well under the 5 s limit of the wait, so the failure was reported by the start itself
        // and not by running out of time.
        QVERIFY(elapsed.elapsed() < 3000);
        QCOMPARE(blockingWait(startOrError(u"true"_s)), u"started"_s);
    }

    void cancellation()
    {
        CancellationToken token;
        // Copies share one state: the callback is added through this one and the cancel comes
        // through the other.
        const CancellationToken copy = token;
        int calls = 0;
        QObject context;
        copy.onCancel(&context, [&] { ++calls; });
        QVERIFY(!copy.isCancelled());
        token.cancel();
        // The second cancel has no effect; the callback has run once.
        token.cancel();
        QVERIFY(copy.isCancelled());
        QCOMPARE(calls, 1);
        copy.onCancel(&context, [&] { ++calls; }); // already cancelled: runs at once
        QCOMPARE(calls, 2);
    }

    // A second flow of a held key is turned away while other keys run; the
    // key is free again however the flow ends, and a hold outliving its
    // guard is harmless.
    void inFlightHoldsOneFlowPerKey()
    {
        InFlight running;
        QSignalSpy changes(&running, &InFlight::changed);
        Completion release;
        // Runs up to its wait at once, so the key is held when the call returns. This flow will
        // end by throwing.
        auto first = heldUntil(running, u"a"_s, release, true);
        QVERIFY(running.isHeld(u"a"_s));
        QVERIFY(!blockingWait(heldUntil(running, u"a"_s, release, false)));
        auto other = heldUntil(running, u"b"_s, release, false);
        QVERIFY(running.isHeld(u"b"_s));
        // One change for each key taken. The flow that was turned away caused none.
        QCOMPARE(changes.size(), 2);
        release.finish();
        QVERIFY_THROWS_EXCEPTION(Error, blockingWait(std::move(first)));
        QVERIFY(blockingWait(std::move(other)));
        QVERIFY(!running.isAnyHeld());
        // Two more changes, one for each key freed, by the flow that threw as well as by the one
        // that returned.
        QCOMPARE(changes.size(), 4);

        std::optional<InFlight::Hold> outliving;
        {
            InFlight gone;
            // The guard is destroyed at the end of this block while its hold lives on outside, so
            // the reset below releases a hold whose guard no longer exists.
            outliving.emplace(*gone.tryHold());
        }
        outliving.reset();
    }

    void manualClockFiresInDeadlineOrder()
    {
        ManualClock clock;
        const QDateTime start = clock.now();
        QStringList fired;
        auto late = clock.createTimer();
        auto early = clock.createTimer();
        auto repeating = clock.createTimer();
        repeating->setSingleShot(false);
        // Each handler notes the time it sees, so the list shows the order of firing and also that
        // the clock stands at each deadline in turn, not already at the end of the advance.
        QObject::connect(late.get(), &ClockTimer::timeout,
                         [&] { fired << u"late@%1"_s.arg(start.msecsTo(clock.now())); });
        QObject::connect(early.get(), &ClockTimer::timeout,
                         [&] { fired << u"early@%1"_s.arg(start.msecsTo(clock.now())); });
        QObject::connect(repeating.get(), &ClockTimer::timeout,
                         [&] { fired << u"tick@%1"_s.arg(start.msecsTo(clock.now())); });
        late->start(500ms);
        early->start(200ms);
        repeating->start(300ms);
        // Passes the deadlines 200, 300, 500 and 600. The repeating timer's next one, at 900, lies
        // beyond 700, so it stays as the one active timer.
        clock.advance(700ms);
        QCOMPARE(fired, (QStringList{u"early@200"_s, u"tick@300"_s, u"late@500"_s, u"tick@600"_s}));
        QCOMPARE(start.msecsTo(clock.now()), 700);
        QCOMPARE(clock.activeTimerCount(), 1);
    }

    void manualClockRestartDebounces()
    {
        ManualClock clock;
        int fired = 0;
        auto timer = clock.createTimer();
        QObject::connect(timer.get(), &ClockTimer::timeout, [&] { ++fired; });
        timer->start(500ms);
        clock.advance(300ms);
        // Restarting moves the deadline from 500 to 800. At 600 the old deadline has passed
        // without firing, and the last advance reaches 800 exactly.
        timer->start(500ms); // restarted before it fired
        clock.advance(300ms);
        QCOMPARE(fired, 0);
        clock.advance(200ms);
        QCOMPARE(fired, 1);
    }

    void sleepOnManualClock()
    {
        ManualClock clock;
        auto shared = SharedTask<int>::start(answerLater(clock, 9));
        QVERIFY(shared.isRunning());
        // The sleep lasts 10 ms, so at 9 it must still be waiting. The further millisecond reaches
        // the deadline, which counts as due.
        clock.advance(9ms);
        QVERIFY(shared.isRunning());
        clock.advance(1ms);
        QCOMPARE(blockingWait(shared.join(), 1s), 9);
    }
};

TAVORN_TEST_MAIN(AsyncTest)
#include "tst_async.moc"
