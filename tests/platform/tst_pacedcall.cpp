// A paced call runs on the next turn of the event loop, merges posts, keeps
// its spacing after a run, drops a post a direct run made needless, and
// never runs once its context is gone.
#include "TavornTest.h"

#include "platform/PacedCall.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;
using namespace tavorn;

class PacedCallTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pacing()
    {
        QObject context;
        QElapsedTimer clock;
        clock.start();
        QList<qint64> ranAt; // milliseconds on `clock`
        PacedCall call(&context, 200ms, [&] { ranAt.append(clock.elapsed()); });
        const auto runs = [&ranAt] { return ranAt.size(); };
        call.post();
        call.post();
        QCOMPARE(runs(), 0);
        QTRY_COMPARE(runs(), 1);

        // Posts right after a run wait out the spacing, then run once. The
        // spacing is counted from the run, which the wait above sees only
        // some time later.
        call.post();
        call.post();
        QTRY_COMPARE(runs(), 2);
        const qint64 gap = ranAt[1] - ranAt[0];
        QVERIFY2(gap >= 190, qPrintable(QString::number(gap)));

        // A direct run drops the posted one: nothing runs before a timer
        // that fires well after the spacing.
        call.post();
        call.done();
        bool later = false;
        QTimer::singleShot(400ms, &context, [&later] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(runs(), 2);
    }

    void contextGone()
    {
        auto context = std::make_unique<QObject>();
        int runs = 0;
        PacedCall call(context.get(), 0ms, [&runs] { ++runs; });
        call.post();
        context.reset();
        bool later = false;
        QObject sentinel;
        QTimer::singleShot(50ms, &sentinel, [&later] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(runs, 0);
        call.post();
        call.done();
    }
};

TAVORN_TEST_MAIN(PacedCallTest)
#include "tst_pacedcall.moc"
