/*
 * Checks when SyncTriggers starts a sync pass: on the network's return, on a timer and on
 * activation, until stop(). The fixture hands it a callback that only counts, and drives it
 * through a manual clock, network monitor and activation monitor, so no real time passes.
 */
#include "TavornTest.h"

#include "backend/SyncTriggers.h"

using namespace tavorn;
using namespace std::chrono_literals;

namespace {

struct Fixture
{
    ManualClock clock;
    ActivationMonitor activation{false};
    ManualNetworkMonitor *monitor = nullptr;
    int runs = 0;

    std::unique_ptr<SyncTriggers> start()
    {
        auto owned = std::make_unique<ManualNetworkMonitor>();
        // The pointer is taken before ownership moves to the triggers, so it is valid only while
        // they live.
        monitor = owned.get();
        return std::make_unique<SyncTriggers>([this]() { return count(this); }, std::move(owned), activation, clock);
    }

    // A static coroutine keeps its parameter in its own frame, while a capturing lambda's captures
    // could be gone on resumption.
    static QCoro::Task<void> count(Fixture *fixture)
    {
        ++fixture->runs;
        co_return;
    }
};

} // namespace

class SyncTriggersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void onlyAReturningNetworkStartsAPass()
    {
        Fixture f;
        auto triggers = f.start();
        QVERIFY(f.monitor->isRunning());
        f.monitor->report(true); // the first report after start
        f.monitor->report(true); // still online
        QCOMPARE(f.runs, 0);
        f.monitor->report(false);
        QCOMPARE(f.runs, 0);
        f.monitor->report(true);
        QCOMPARE(f.runs, 1);
        f.monitor->report(true);
        QCOMPARE(f.runs, 1);
    }

    void timerAndActivationStartPassesUntilStopped()
    {
        Fixture f;
        auto triggers = f.start();
        // The period is 60 seconds: none at 59, one at 60, two more by 180.
        f.clock.advance(59s);
        QCOMPARE(f.runs, 0);
        f.clock.advance(1s);
        QCOMPARE(f.runs, 1);
        f.clock.advance(120s);
        QCOMPARE(f.runs, 3);
        f.activation.notifyBecameActive();
        QCOMPARE(f.runs, 4);

        triggers->stop();
        QVERIFY(!f.monitor->isRunning());
        f.clock.advance(600s);
        f.activation.notifyBecameActive();
        f.monitor->report(false);
        f.monitor->report(true);
        QCOMPARE(f.runs, 4);
        QCOMPARE(f.clock.activeTimerCount(), 0);
    }
};

TAVORN_TEST_MAIN(SyncTriggersTest)
#include "tst_synctriggers.moc"
