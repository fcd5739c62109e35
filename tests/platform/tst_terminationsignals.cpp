/*
 * Raises SIGTERM and SIGINT in the test's own process and checks that TerminationSignals passes
 * each on as a terminationRequested signal with its number, in the order raised, while the event
 * loop runs.
 */
#include "TavornTest.h"

#include "platform/TerminationSignals.h"

#include <QSignalSpy>

#include <csignal>

using namespace tavorn;

class TerminationSignalsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signalsArriveOnTheMainThread()
    {
        TerminationSignals termination;
        QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);
        std::raise(SIGTERM); // would end the test without the handler
        QVERIFY(requested.wait(2000));
        std::raise(SIGINT);
        QTRY_COMPARE(requested.count(), 2);
        QCOMPARE(requested.at(0).at(0).toInt(), SIGTERM);
        QCOMPARE(requested.at(1).at(0).toInt(), SIGINT);
    }
};

TAVORN_TEST_MAIN(TerminationSignalsTest)
#include "tst_terminationsignals.moc"
