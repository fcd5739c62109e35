#pragma once

#include "platform/Error.h"

#include <QCoroTask>
#include <QProcess>
#include <QStringList>

namespace tavorn {

class ProcessStartError : public Error
{
public:
    using Error::Error;
};

// Why `program` could not start, in Spanish: "no existe", "no tiene permiso
// para ejecutarse"…
QString startFailureReason(const QString &program);

// Makes the child `process` starts end (SIGTERM) when this process ends, by
// a crash or kill -9 too, so no child (claude, git, gh, tar) runs on with
// no one to stop it. The signal comes when the thread that starts the child
// ends: start children from the main thread. startProcess() does this.
void endWithThisProcess(QProcess &process);

// Starts `program` and resumes once it runs, or throws ProcessStartError at
// once, with a Spanish message, when it cannot start (missing program, no
// permission). QCoro's own start waits out its whole time-out in that case.
QCoro::Task<void> startProcess(QProcess &process, QString program, QStringList arguments);

} // namespace tavorn
