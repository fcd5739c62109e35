#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

namespace tavorn {

// One run of a program to its end, for programs that must never wait on a
// person: standard input is the null device, both outputs are collected
// whole (QProcess drains its pipes from the event loop, so a child never
// stalls on a full pipe), and a run past its time limit is killed.
struct ProcessRequest
{
    QString program;
    QStringList arguments;
    // Empty: this process's current folder.
    QString workingDirectory;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::chrono::milliseconds timeLimit = std::chrono::minutes(1);
    // False sends standard output to the null device.
    bool keepOutput = true;
};

struct ProcessResult
{
    // -1 when the program crashed.
    int exitCode = 0;
    QByteArray standardOutput;
    QByteArray standardError;

    bool succeeded() const { return exitCode == 0; }
};

// Runs the request. Throws ProcessStartError when the program cannot start
// and TimeoutError when it was killed for running past its limit.
QCoro::Task<ProcessResult> runProcess(ProcessRequest request);

} // namespace tavorn
