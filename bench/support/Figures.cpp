/*
 * Measures wall time and thread CPU time, reduces repeated runs to a median and prints the
 * results. cpuMsOf() combines the thread clock with settle(), so work queued for the event loop
 * counts too.
 */
#include "Figures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace tavorn::bench {

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double medianMs(int runs, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// This clock stands still while the thread sleeps and leaves out other threads.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void print(const QString &name, double value, const char *unit)
{
    std::printf("%s: %.3f %s\n", qPrintable(name), value, unit);
    std::fflush(stdout);
}

void print(const QString &name, double value, const char *unit, Aim aim)
{
    // A figure exactly equal to its aim meets it in both directions.
    const bool met = aim.atLeast ? value >= aim.value : value <= aim.value;
    std::printf("%s: %.3f %s (aim %s %.3f %s)%s\n", qPrintable(name), value, unit, aim.atLeast ? "≥" : "≤", aim.value,
                unit, met ? "" : " MISSED");
    std::fflush(stdout);
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    // Deletions may still be pending when the loop quits; running them here keeps their cost
    // inside the cpuMsOf() measurement.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double cpuMsOf(const std::function<void()> &work, int settleMs)
{
    const double start = threadCpuMs();
    work();
    settle(settleMs);
    return threadCpuMs() - start;
}

} // namespace tavorn::bench
