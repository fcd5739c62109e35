// Load on the local backend program's MCP endpoint: AI clients at once, each
// with its own page, alternately calling update_page with a new text and
// get_page, over loopback, each waiting for its answer before the next call.
// Prints calls per second and latency percentiles, then checks that every
// acknowledged update is in the database exactly once: the page holds the
// last acknowledged text and the history holds every earlier one, once.
// Before the load, one client reads one page in turn through get_page and
// through a plain REST read, and the backend's CPU time per call of each is
// printed, with the aim for get_page beside it: 1.2 times the REST read's.
//
//   bench_mcp [--backend PATH] [--clients 20] [--seconds 10]
#include "support/BackendLoad.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString anonKey = u"bench-anon-key"_s;

struct Client
{
    int number = 0;
    std::unique_ptr<QNetworkAccessManager> network;
    QString pageID;
    QStringList acknowledged; // the page's texts in order, the first as created
    int sent = 0;
    bool readNext = false;
};

struct Run : tavorn::bench::LoadRun
{
    QUrl base;
    QString accessToken;
    int id = 0;
};

QNetworkRequest mcpRequest(const Run &run)
{
    QNetworkRequest r(QUrl(run.base.toString() + u"/functions/v1/mcp"_s));
    r.setRawHeader("Authorization", "Bearer " + run.accessToken.toUtf8());
    r.setRawHeader("Content-Type", "application/json");
    r.setRawHeader("Accept", "application/json, text/event-stream");
    r.setTransferTimeout(30000);
    return r;
}

QByteArray toolCall(Run &run, const QString &tool, const QJsonObject &arguments)
{
    const QJsonObject message{{"jsonrpc", "2.0"},
                              {"id", ++run.id},
                              {"method", "tools/call"},
                              {"params", QJsonObject{{"name", tool}, {"arguments", arguments}}}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

// The tool's result when the call succeeded.
std::optional<QJsonObject> resultOf(QNetworkReply *reply)
{
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return std::nullopt;
    const QJsonObject result = QJsonDocument::fromJson(reply->readAll()).object().value(u"result"_s).toObject();
    if (result.isEmpty() || result.value(u"isError"_s).toBool())
        return std::nullopt;
    return result;
}

void callNext(Run &run, Client &client)
{
    if (!run.goesOn())
        return;
    const bool read = client.readNext;
    client.readNext = !client.readNext;
    const QString text = u"Texto %1 del cliente %2. "_s.arg(++client.sent).arg(client.number).repeated(20);
    const QByteArray body = read ? toolCall(run, u"get_page"_s, {{"page", client.pageID}})
                                 : toolCall(run, u"update_page"_s, {{"page", client.pageID}, {"content", text}});
    const qint64 started = run.clock.nsecsElapsed();
    QNetworkReply *reply = client.network->post(mcpRequest(run), body);
    QObject::connect(reply, &QNetworkReply::finished, reply, [&run, &client, reply, read, text, started] {
        reply->deleteLater();
        run.answered(started);
        const std::optional<QJsonObject> result = resultOf(reply);
        if (!result)
            ++run.failures;
        else if (!read)
            client.acknowledged.append(text);
        else if (result->value(u"structuredContent"_s)[u"content"_s].toString() != client.acknowledged.last())
            ++run.failures; // a read that misses the last acknowledged write
        callNext(run, client);
    });
}

// The backend's CPU time per call of `first` and of `second`, in µs: blocks
// of calls of each in turn, so that the load of a shared machine weighs on
// both alike, after a few of each to warm the backend up.
std::pair<double, double> backendCpuPerCall(const tavorn::bench::BackendProgram &backend,
                                            const std::function<void()> &first, const std::function<void()> &second)
{
    constexpr int blocks = 40;
    constexpr int callsPerBlock = 100;
    for (int i = 0; i < 50; ++i) {
        first();
        second();
    }
    double firstMs = 0;
    double secondMs = 0;
    for (int block = 0; block < blocks; ++block) {
        for (auto [call, total] : {std::pair{&first, &firstMs}, std::pair{&second, &secondMs}}) {
            const double before = backend.cpuMs();
            for (int i = 0; i < callsPerBlock; ++i)
                (*call)();
            *total += backend.cpuMs() - before;
        }
    }
    const double calls = blocks * callsPerBlock;
    return {firstMs * 1000 / calls, secondMs * 1000 / calls};
}

void printCpuPerRead(QNetworkAccessManager &network, const tavorn::bench::BackendProgram &backend, Run &run,
                     const QString &session, const QString &pageID)
{
    const QNetworkRequest rest = backend.request(u"/rest/v1/pages?id=eq."_s + pageID + u"&select=*"_s, session);
    const auto [mcp, plain] = backendCpuPerCall(
        backend,
        [&] {
            const QJsonObject answer = tavorn::bench::blockingCall(network, mcpRequest(run), "POST",
                                                                   toolCall(run, u"get_page"_s, {{"page", pageID}}))
                                           .object();
            if (answer[u"result"_s][u"structuredContent"_s][u"id"_s].toString() != pageID)
                qFatal("get_page failed");
        },
        [&] {
            if (tavorn::bench::blockingCall(network, rest, "GET").array().size() != 1)
                qFatal("the REST read failed");
        });
    std::printf("mcp_get_page_backend_cpu: %.0f us\n", mcp);
    std::printf("mcp_get_page_backend_cpu_aim: %.0f us\n", 1.2 * plain);
    std::printf("rest_page_read_backend_cpu: %.0f us\n", plain);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption backendOption = tavorn::bench::backendProgramOption();
    const QCommandLineOption clientsOption(u"clients"_s, u"Clients at once."_s, u"N"_s, u"20"_s);
    const QCommandLineOption secondsOption(u"seconds"_s, u"How long they call."_s, u"S"_s, u"10"_s);
    parser.addOptions({backendOption, clientsOption, secondsOption});
    parser.process(app);

    QTemporaryDir data;
    tavorn::bench::BackendProgram backend(parser.value(backendOption), data.path(), anonKey);
    Run run;
    run.base = backend.base();

    QNetworkAccessManager setup;
    const QJsonObject credentials{{"email", "ana@example.com"}, {"password", "una-clave-larga-1"}};
    const QString session = tavorn::bench::blockingCall(setup, backend.request(u"/auth/v1/signup"_s), "POST",
                                                        QJsonDocument(credentials).toJson())
                                .object()
                                .value(u"access_token"_s)
                                .toString();
    tavorn::bench::createLoadProduct(setup, backend, session);
    run.accessToken = tavorn::bench::blockingCall(
                          setup, backend.request(u"/rest/v1/rpc/create_access_token"_s, session), "POST",
                          QJsonDocument(QJsonObject{{"token_name", "Carga · IA"}, {"writable", true}}).toJson())
                          .object()
                          .value(u"token"_s)
                          .toString();
    if (session.isEmpty() || run.accessToken.isEmpty())
        qFatal("could not sign up or make the access token");

    const int clientCount = parser.value(clientsOption).toInt();
    std::vector<Client> clients(clientCount);
    for (int i = 0; i < clientCount; ++i) {
        Client &client = clients[i];
        client.number = i + 1;
        client.network = std::make_unique<QNetworkAccessManager>();
        const QString first = u"Primer texto del cliente %1."_s.arg(client.number);
        const QJsonObject created
            = tavorn::bench::blockingCall(
                  setup, mcpRequest(run), "POST",
                  toolCall(run, u"create_page"_s,
                           {{"title", u"Página %1"_s.arg(client.number)}, {"kind", "doc"}, {"content", first}}))
                  .object();
        client.pageID = created[u"result"_s][u"structuredContent"_s][u"page"_s][u"id"_s].toString();
        client.acknowledged.append(first);
        if (client.pageID.isEmpty())
            qFatal("create_page failed");
    }

    printCpuPerRead(setup, backend, run, session, clients.front().pageID);

    run.start(clientCount, parser.value(secondsOption).toDouble());
    for (Client &client : clients)
        callNext(run, client);
    app.exec();

    // Each page once with its last acknowledged text; its history holds each
    // earlier text exactly once and nothing else.
    QHash<QString, int> pageRows;
    QHash<QString, QString> current;
    for (const QJsonObject &row : tavorn::bench::allRows(setup, backend, session, u"pages"_s, u"content"_s)) {
        pageRows[row[u"id"_s].toString()] += 1;
        current.insert(row[u"id"_s].toString(), row[u"content"_s].toString());
    }
    QHash<QString, QStringList> history;
    for (const QJsonObject &row :
         tavorn::bench::allRows(setup, backend, session, u"page_versions"_s, u"page_id,content"_s))
        history[row[u"page_id"_s].toString()].append(row[u"content"_s].toString());
    int wrong = 0;
    qsizetype updates = 0;
    for (const Client &client : clients) {
        updates += client.acknowledged.size() - 1;
        QStringList earlier = client.acknowledged.mid(0, client.acknowledged.size() - 1);
        QStringList kept = history.value(client.pageID);
        std::sort(earlier.begin(), earlier.end());
        std::sort(kept.begin(), kept.end());
        if (pageRows.value(client.pageID) != 1 || current.value(client.pageID) != client.acknowledged.last()
            || kept != earlier) {
            ++wrong;
        }
    }
    std::printf("mcp_clients: %d clients\n", clientCount);
    tavorn::bench::printThroughput("mcp", "calls", run);
    std::printf("mcp_failed_calls: %d calls\n", run.failures);
    std::printf("mcp_acknowledged_updates: %lld updates\n", static_cast<long long>(updates));
    std::printf("mcp_pages_wrong_or_missing: %d pages\n", wrong);
    return wrong == 0 && run.failures == 0 ? 0 : 1;
}
