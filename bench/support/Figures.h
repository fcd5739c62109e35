#pragma once

// How the benchmarks take and print their figures.
#include <QList>
#include <QString>

#include <functional>

namespace tavorn::bench {

// The middle value (the upper one of an even count); 0 for none.
double median(QList<double> values);

// The median time of `runs` runs of `work`, in milliseconds.
double medianMs(int runs, const std::function<void()> &work);

// CPU time this thread has used so far, in milliseconds.
double threadCpuMs();

// One `name: value unit` line, flushed at once so a slow run shows progress.
void print(const QString &name, double value, const char *unit);

// What a figure was written to meet: at most `value` (a time, a size), or
// at least it (a rate).
struct Aim
{
    double value = 0;
    bool atLeast = false;
};
// The line with its aim after it, `name: value unit (aim ≤ X unit)`, and
// "MISSED" at the end when the figure misses it.
void print(const QString &name, double value, const char *unit, Aim aim);

// Runs the event loop for `ms`, asleep whenever nothing is pending, then
// deletes what was left to be deleted later.
void settle(int ms);

// The main thread's CPU time of `work` and of everything it leaves to the
// event loop within `settleMs`, in milliseconds.
double cpuMsOf(const std::function<void()> &work, int settleMs);

} // namespace tavorn::bench
