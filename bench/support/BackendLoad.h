#pragma once

// What the load benchmarks share: the local backend program on a free
// loopback port, blocking calls for the set-up, and the latency figures of
// clients that each wait for their answer before the next call.
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QProcess>
#include <QString>
#include <QUrl>

class QCommandLineOption;
class QNetworkAccessManager;

namespace tavorn::bench {

// The --backend option, defaulting to the tavorn-backend program of this build.
QCommandLineOption backendProgramOption();

// The backend program serving `dataDir`; stopped when this goes.
class BackendProgram
{
public:
    BackendProgram(const QString &program, const QString &dataDir, const QString &anonKey);
    ~BackendProgram();
    BackendProgram(const BackendProgram &) = delete;
    BackendProgram &operator=(const BackendProgram &) = delete;

    QUrl base() const { return m_base; }
    const QString &anonKey() const { return m_anonKey; }

    // The CPU time the program's threads have used so far, in ms.
    double cpuMs() const;

    // A REST request with the anonymous key, as `bearer` when set, else anonymous.
    QNetworkRequest request(const QString &path, const QString &bearer = {}) const;

private:
    QProcess m_process;
    QUrl m_base;
    QString m_anonKey;
};

// Waits for the answer and reads it as JSON.
QJsonDocument blockingCall(QNetworkAccessManager &network, const QNetworkRequest &request, const QByteArray &method,
                           const QByteArray &body = {});

// A product named "Carga" in the signed-in user's first workspace: its id.
QString createLoadProduct(QNetworkAccessManager &network, const BackendProgram &backend, const QString &session);

// Every row of a table the session's user sees, read by id a thousand at a time.
QList<QJsonObject> allRows(QNetworkAccessManager &network, const BackendProgram &backend, const QString &session,
                           const QString &table, const QString &columns);

// Clients calling in turn until the time is up; the program's event loop
// ends when the last of them stops.
struct LoadRun
{
    QElapsedTimer clock;
    qint64 endMs = 0;
    QList<double> latencies; // ms, one per answered call
    int failures = 0;
    int running = 0;

    void start(int clients, double seconds);
    // False once the time is up: the caller stops, and the last one ends the loop.
    bool goesOn();
    // The latency of a call started at `startedNs` on this run's clock.
    void answered(qint64 startedNs) { latencies.append((clock.nsecsElapsed() - startedNs) / 1e6); }
    double seconds() const { return clock.elapsed() / 1000.0; }
};

double percentile(QList<double> values, double p);

// `<prefix>_<per>_per_second`, `<prefix>_p50` and `<prefix>_p99` lines.
void printThroughput(const char *prefix, const char *per, const LoadRun &run);

} // namespace tavorn::bench
