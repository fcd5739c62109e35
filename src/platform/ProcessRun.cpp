/*
 * Runs a program to its end inside a coroutine: it sets up the process, waits for the start, then
 * for the finish under a time limit, and gathers exit code and output. The request is taken by
 * value so that it survives each suspension.
 */
#include "platform/ProcessRun.h"

#include "platform/ProcessStart.h"

#include <QCoroProcess>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace tavorn {

QCoro::Task<ProcessResult> runProcess(ProcessRequest request)
{
    QProcess process;
    process.setWorkingDirectory(request.workingDirectory);
    process.setProcessEnvironment(request.environment);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!request.keepOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
    co_await startProcess(process, request.program, request.arguments);
    // startProcess() resumes through the event loop, so a short program may already have ended.
    if (process.state() != QProcess::NotRunning) {
        const bool finished = co_await qCoro(process).waitForFinished(request.timeLimit);
        if (!finished) {
            process.kill();
            // Lets the killed child be collected without blocking; destroying a QProcess that
            // still runs would block.
            co_await qCoro(process).waitForFinished(std::chrono::seconds(5));
            // Whole seconds, rounded down: a limit of 1500 ms is reported as 1 s.
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(request.timeLimit).count();
            throw TimeoutError(u"%1 no ha terminado en %2 s y se ha detenido."_s.arg(
                QFileInfo(request.program).fileName(), QString::number(seconds)));
        }
    }
    ProcessResult result;
    // exitCode() means nothing after a crash, so -1 keeps succeeded() false.
    result.exitCode = process.exitStatus() == QProcess::CrashExit ? -1 : process.exitCode();
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    co_return result;
}

} // namespace tavorn
