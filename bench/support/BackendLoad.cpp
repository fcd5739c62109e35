/*
 * Runs the backend as a child process, learns its address from the first line it prints and builds
 * every request on that address. The set-up helpers make one call at a time and wait for it in a
 * nested event loop. A load run begins with start(); its clients then ask goesOn() before each
 * further call, and the printed figures come from the latencies they recorded and the time since
 * start().
 */
#include "BackendLoad.h"

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace tavorn::bench {

QCommandLineOption backendProgramOption()
{
    return QCommandLineOption(u"backend"_s, u"The tavorn-backend program."_s, u"PATH"_s,
                              QCoreApplication::applicationDirPath() + u"/../tools/devbackend/tavorn-backend"_s);
}

BackendProgram::BackendProgram(const QString &program, const QString &dataDir, const QString &anonKey)
    : m_anonKey(anonKey)
{
    // Errors go straight to the benchmark's own error output, so the line read below comes from
    // standard output alone.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the system pick a free port, which is why the address has to be read back.
    m_process.start(program, {u"--port"_s, u"0"_s, u"--data"_s, dataDir, u"--anon-key"_s, anonKey});
    // Both waits work without a running event loop, so the base address is known as soon as the
    // constructor returns.
    if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(30000))
        qFatal("tavorn-backend did not start");
    // Its first line ends with the address it listens on.
    m_base = QUrl(QString::fromUtf8(m_process.readLine()).trimmed().section(u' ', -1));
}

BackendProgram::~BackendProgram()
{
    // Asks the program to end and gives it five seconds; QProcess kills it on destruction if it
    // still runs.
    m_process.terminate();
    m_process.waitForFinished(5000);
}

double BackendProgram::cpuMs() const
{
    // Each thread's schedstat starts with its time on a CPU in ns: finer
    // than the clock ticks of /proc/<pid>/stat.
    const QString tasks = u"/proc/%1/task"_s.arg(m_process.processId());
    double ns = 0;
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + u'/' + task + u"/schedstat"_s);
        // A thread may end between the listing and this read; its file then fails to open and adds
        // nothing.
        if (stat.open(QIODevice::ReadOnly))
            ns += stat.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

QNetworkRequest BackendProgram::request(const QString &path, const QString &bearer) const
{
    // The path is appended as text, so it must start with a slash and carry its own query.
    QNetworkRequest r(QUrl(m_base.toString() + path));
    r.setRawHeader("apikey", m_anonKey.toUtf8());
    r.setRawHeader("Authorization", "Bearer " + (bearer.isEmpty() ? m_anonKey : bearer).toUtf8());
    r.setRawHeader("Content-Type", "application/json");
    // A call that stalls is aborted after 30 seconds, which also ends the wait in blockingCall().
    r.setTransferTimeout(30000);
    return r;
}

QJsonDocument blockingCall(QNetworkAccessManager &network, const QNetworkRequest &request, const QByteArray &method,
                           const QByteArray &body)
{
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Deletion waits for a later turn of the event loop, so the reply can still be read on the
    // next line.
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll());
}

QString createLoadProduct(QNetworkAccessManager &network, const BackendProgram &backend, const QString &session)
{
    const QString workspace = blockingCall(network, backend.request(u"/rest/v1/workspaces?select=id"_s, session), "GET")
                                  .array()
                                  .first()[u"id"_s]
                                  .toString();
    QNetworkRequest request = backend.request(u"/rest/v1/products?select=id"_s, session);
    // Asks for the inserted row in the answer, since the new id is read from it.
    request.setRawHeader("Prefer", "return=representation");
    const QJsonObject product{{"workspace_id", workspace}, {"name", "Carga"}, {"slug", "carga"}};
    return blockingCall(network, request, "POST", QJsonDocument(product).toJson()).array().first()[u"id"_s].toString();
}

QList<QJsonObject> allRows(QNetworkAccessManager &network, const BackendProgram &backend, const QString &session,
                           const QString &table, const QString &columns)
{
    QList<QJsonObject> rows;
    QString after;
    // Each page starts after the last id of the one before, which works because rows are ordered
    // by id. With 2,500 rows the pages hold 1000, 1000 and 500, and a fourth, empty one ends the
    // loop.
    for (;;) {
        QString path = u"/rest/v1/%1?select=id,%2&order=id&limit=1000"_s.arg(table, columns);
        if (!after.isEmpty())
            path += u"&id=gt."_s + after;
        const QJsonArray page = blockingCall(network, backend.request(path, session), "GET").array();
        if (page.isEmpty())
            return rows;
        for (const QJsonValue &row : page)
            rows.append(row.toObject());
        after = page.last()[u"id"_s].toString();
    }
}

void LoadRun::start(int clients, double seconds)
{
    endMs = qint64(seconds * 1000);
    running = clients;
    clock.start();
}

// A client must stop at its first false, as each false lowers the count. With three clients it
// goes 2, 1, 0, and the third quits the application's loop.
bool LoadRun::goesOn()
{
    if (clock.elapsed() < endMs)
        return true;
    if (--running == 0)
        QCoreApplication::quit();
    return false;
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // For 200 values, 0.99 picks index 198; 1.0 would give 200 and is held to 199.
    return values[qMin(values.size() - 1, qsizetype(p * double(values.size())))];
}

// The rate divides by the time elapsed at this moment, so print right after the loop ends: idle
// time would lower it.
void printThroughput(const char *prefix, const char *per, const LoadRun &run)
{
    std::printf("%s_%s_per_second: %.0f %s/s\n", prefix, per, double(run.latencies.size()) / run.seconds(), per);
    std::printf("%s_p50: %.1f ms\n", prefix, percentile(run.latencies, 0.50));
    std::printf("%s_p99: %.1f ms\n", prefix, percentile(run.latencies, 0.99));
}

} // namespace tavorn::bench
