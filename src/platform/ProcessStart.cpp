#include "platform/ProcessStart.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <coroutine>
#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

struct StartState
{
    bool done = false;
    bool failed = false;
    QString error;
    std::coroutine_handle<> waiter;

    void settle(bool hasFailed, const QString &message)
    {
        if (done)
            return;
        done = true;
        failed = hasFailed;
        error = message;
        // Resume from the event loop, not inside QProcess's own signal: the
        // caller may delete the process as soon as it resumes.
        if (waiter)
            QTimer::singleShot(0, [handle = std::exchange(waiter, nullptr)] { handle.resume(); });
    }
};

struct StartAwaiter
{
    std::shared_ptr<StartState> state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    void await_resume() const noexcept { }
};

} // namespace

void endWithThisProcess(QProcess &process)
{
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: only calls safe there.
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent ended before the signal was asked for.
        if (::getppid() != parent)
            ::raise(SIGTERM);
    });
}

QString startFailureReason(const QString &program)
{
    const QString found = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    const QFileInfo info(found);
    if (found.isEmpty() || !info.exists())
        return u"no existe"_s;
    if (info.isDir())
        return u"es una carpeta"_s;
    if (!info.isExecutable())
        return u"no tiene permiso para ejecutarse"_s;
    return u"el sistema no lo ha dejado arrancar"_s;
}

QCoro::Task<void> startProcess(QProcess &process, QString program, QStringList arguments)
{
    auto state = std::make_shared<StartState>();
    QObject context;
    QObject::connect(&process, &QProcess::started, &context, [state] { state->settle(false, {}); });
    QObject::connect(&process, &QProcess::errorOccurred, &context, [state, &process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            state->settle(true, process.errorString());
    });
    endWithThisProcess(process);
    process.start(program, arguments);
    // Named: g++ 12 drops one reference of the state held by a temporary
    // awaiter in a co_await expression, and the state is freed too early.
    StartAwaiter started{state};
    co_await started;
    if (state->failed)
        throw ProcessStartError(u"No se ha podido iniciar %1: %2."_s.arg(program, startFailureReason(program)));
}

} // namespace tavorn
