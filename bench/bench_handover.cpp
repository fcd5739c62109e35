// A start of tavorn while Tavorn runs (a link opened in the browser): from
// the program's exec to its exit, once the running instance has the link.
#include "backend/AppInstance.h"
#include "platform/SingleInstance.h"
#include "support/BenchHome.h"
#include "support/Figures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

// Each run starts the program afresh; one failed run ends the whole benchmark, so the printed
// figures rest on 40 complete hand-overs.
constexpr int runs = 40;

// Milliseconds from the start of one hand-over to its end, or -1 when it
// failed.
double handOver(const QString &link)
{
    QProcess start;
    QEventLoop loop;
    QObject::connect(&start, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot be started emits errorOccurred but no finished, so without this
    // connection the loop would wait for the timeout.
    QObject::connect(&start, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // Bounds the wait at 10 s. The loop is the timer's context object, so a timeout still pending
    // when handOver returns is dropped with it.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    start.start(QStringLiteral(TAVORN_PROGRAM), {link});
    loop.exec();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    // After a timeout the process is still running, so the state check turns that run into -1
    // instead of a time of about 10,000 ms.
    const bool handed
        = start.state() == QProcess::NotRunning && start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0;
    return handed ? elapsed : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::BenchHome home;
    QTemporaryDir runtime;
    // Started programs inherit this environment, so they get the same runtime directory as the
    // instance listening here.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("TAVORN_SUPABASE_URL", "http://127.0.0.1:9");
    QCoreApplication app(argc, argv);

    SingleInstance running(AppInstance::name(true));
    // This process has to be the primary instance before the first start; in any other role the
    // measured programs would not be handing their links to it.
    if (running.start({}) != SingleInstance::Role::Primary) {
        std::fprintf(stderr, "bench_handover: no se pudo escuchar en %s\n", qPrintable(running.socketPath()));
        return 1;
    }
    int received = 0;
    // Counts signals, not links. They are handled while handOver runs its event loop, which serves
    // this instance as well as the child process.
    QObject::connect(&running, &SingleInstance::urlsReceived, [&received] { ++received; });

    const QString link = u"tavorn://page/0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"_s;
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = handOver(link);
        if (ms < 0) {
            std::fprintf(stderr, "bench_handover: el arranque %d no entregó su enlace\n", i + 1);
            return 1;
        }
        times.append(ms);
    }
    // A child's exit and the signal for its link are separate events, so the count is compared
    // only after this pause.
    bench::settle(100);
    if (received != runs) {
        std::fprintf(stderr, "bench_handover: llegaron %d enlaces de %d\n", received, runs);
        return 1;
    }
    // Sorting puts the slowest run last, where the maximum is read.
    std::sort(times.begin(), times.end());
    bench::print(u"handover_start_median"_s, bench::median(times), "ms");
    bench::print(u"handover_start_max"_s, times.last(), "ms");
    return 0;
}
