#include "TavornTest.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QEvent>
#include <QFile>

using namespace Qt::StringLiterals;

namespace tavorn::test {

QString outputDir()
{
    QString dir = qEnvironmentVariable("TAVORN_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(u"tavorn-test-output"_s);
    QDir().mkpath(dir);
    return dir;
}

namespace {

// The web engine's helper program, as /proc names it (cut to 15 characters).
constexpr QByteArrayView webEngineProcess = "QtWebEngineProc";

// Whether a process (exited ones not yet reaped included) has this one as
// parent. The web engine's own processes are left out: they end with the
// application, and waiting for them only held every web view test back by
// the whole ten seconds.
bool hasChildProcesses()
{
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    QDirIterator processes(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        QFile stat(processes.next() + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid …"; the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype nameStart = line.indexOf('(') + 1;
        const qsizetype nameEnd = line.lastIndexOf(')');
        const QByteArray name = line.mid(nameStart, nameEnd - nameStart);
        const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self && name != webEngineProcess)
            return true;
    }
    return false;
}

} // namespace

void letChildProcessesEnd()
{
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    while (hasChildProcesses() && !deadline.hasExpired())
        QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace tavorn::test
