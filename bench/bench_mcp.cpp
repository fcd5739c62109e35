// Load on the local backend program's MCP endpoint: AI clients at once, each
// with its own page, alternately calling update_page with a new text and
// get_page, over loopback, each waiting for its answer before the next call.
// Prints calls per second and latency percentiles, then checks that every
// acknowledged update is in the database exactly once: the page holds the
// last acknowledged text and the history holds every earlier one, once.
//
//   bench_mcp [--backend PATH] [--clients 20] [--seconds 10]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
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

struct Run
{
    QUrl base;
    QString accessToken;
    QElapsedTimer clock;
    qint64 endMs = 0;
    QList<double> latencies;
    int failures = 0;
    int running = 0;
    int id = 0;
};

QNetworkRequest restRequest(const Run &run, const QString &path, const QString &session)
{
    QNetworkRequest r(QUrl(run.base.toString() + path));
    r.setRawHeader("apikey", anonKey.toUtf8());
    r.setRawHeader("Authorization", "Bearer " + (session.isEmpty() ? anonKey : session).toUtf8());
    r.setRawHeader("Content-Type", "application/json");
    r.setTransferTimeout(30000);
    return r;
}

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

QJsonDocument blocking(QNetworkAccessManager &network, const QNetworkRequest &r, const QByteArray &method,
                       const QByteArray &body = {})
{
    QNetworkReply *reply = network.sendCustomRequest(r, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll());
}

void callNext(Run &run, Client &client)
{
    if (run.clock.elapsed() >= run.endMs) {
        if (--run.running == 0)
            QCoreApplication::quit();
        return;
    }
    const bool read = client.readNext;
    client.readNext = !client.readNext;
    const QString text = u"Texto %1 del cliente %2. "_s.arg(++client.sent).arg(client.number).repeated(20);
    const QByteArray body = read ? toolCall(run, u"get_page"_s, {{"page", client.pageID}})
                                 : toolCall(run, u"update_page"_s, {{"page", client.pageID}, {"content", text}});
    const qint64 started = run.clock.nsecsElapsed();
    QNetworkReply *reply = client.network->post(mcpRequest(run), body);
    QObject::connect(reply, &QNetworkReply::finished, reply, [&run, &client, reply, read, text, started] {
        reply->deleteLater();
        run.latencies.append((run.clock.nsecsElapsed() - started) / 1e6);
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

// Every row of a table the session's user sees, read by id in pages.
QList<QJsonObject> allRows(QNetworkAccessManager &network, const Run &run, const QString &session, const QString &table,
                           const QString &columns)
{
    QList<QJsonObject> rows;
    QString after;
    for (;;) {
        QString path = u"/rest/v1/%1?select=id,%2&order=id&limit=1000"_s.arg(table, columns);
        if (!after.isEmpty())
            path += u"&id=gt."_s + after;
        const QJsonArray page = blocking(network, restRequest(run, path, session), "GET").array();
        if (page.isEmpty())
            return rows;
        for (const QJsonValue &row : page)
            rows.append(row.toObject());
        after = page.last()[u"id"_s].toString();
    }
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[qMin(values.size() - 1, qsizetype(p * double(values.size())))];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption backendOption(u"backend"_s, u"The tavorn-backend program."_s, u"PATH"_s,
                                           QCoreApplication::applicationDirPath()
                                               + u"/../tools/devbackend/tavorn-backend"_s);
    const QCommandLineOption clientsOption(u"clients"_s, u"Clients at once."_s, u"N"_s, u"20"_s);
    const QCommandLineOption secondsOption(u"seconds"_s, u"How long they call."_s, u"S"_s, u"10"_s);
    parser.addOptions({backendOption, clientsOption, secondsOption});
    parser.process(app);

    QTemporaryDir data;
    QProcess backend;
    backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    backend.start(parser.value(backendOption),
                  {u"--port"_s, u"0"_s, u"--data"_s, data.path(), u"--anon-key"_s, anonKey});
    if (!backend.waitForStarted(10000) || !backend.waitForReadyRead(30000))
        qFatal("tavorn-backend did not start");
    Run run;
    run.base = QUrl(QString::fromUtf8(backend.readLine()).trimmed().section(u' ', -1));

    QNetworkAccessManager setup;
    const QJsonObject credentials{{"email", "ana@example.com"}, {"password", "una-clave-larga-1"}};
    const QString session
        = blocking(setup, restRequest(run, u"/auth/v1/signup"_s, {}), "POST", QJsonDocument(credentials).toJson())
              .object()
              .value(u"access_token"_s)
              .toString();
    const QString workspace = blocking(setup, restRequest(run, u"/rest/v1/workspaces?select=id"_s, session), "GET")
                                  .array()
                                  .first()[u"id"_s]
                                  .toString();
    QNetworkRequest productRequest = restRequest(run, u"/rest/v1/products?select=id"_s, session);
    productRequest.setRawHeader("Prefer", "return=representation");
    const QJsonObject product{{"workspace_id", workspace}, {"name", "Carga"}, {"slug", "carga"}};
    blocking(setup, productRequest, "POST", QJsonDocument(product).toJson());
    run.accessToken = blocking(setup, restRequest(run, u"/rest/v1/rpc/create_access_token"_s, session), "POST",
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
            = blocking(setup, mcpRequest(run), "POST",
                       toolCall(run, u"create_page"_s,
                                {{"title", u"Página %1"_s.arg(client.number)}, {"kind", "doc"}, {"content", first}}))
                  .object();
        client.pageID = created[u"result"_s][u"structuredContent"_s][u"page"_s][u"id"_s].toString();
        client.acknowledged.append(first);
        if (client.pageID.isEmpty())
            qFatal("create_page failed");
    }

    run.endMs = qint64(parser.value(secondsOption).toDouble() * 1000);
    run.running = clientCount;
    run.clock.start();
    for (Client &client : clients)
        callNext(run, client);
    app.exec();
    const double seconds = run.clock.elapsed() / 1000.0;

    // Each page once with its last acknowledged text; its history holds each
    // earlier text exactly once and nothing else.
    QHash<QString, int> pageRows;
    QHash<QString, QString> current;
    for (const QJsonObject &row : allRows(setup, run, session, u"pages"_s, u"content"_s)) {
        pageRows[row[u"id"_s].toString()] += 1;
        current.insert(row[u"id"_s].toString(), row[u"content"_s].toString());
    }
    QHash<QString, QStringList> history;
    for (const QJsonObject &row : allRows(setup, run, session, u"page_versions"_s, u"page_id,content"_s))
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
    backend.terminate();
    backend.waitForFinished(5000);

    std::printf("mcp_clients: %d clients\n", clientCount);
    std::printf("mcp_calls_per_second: %.0f calls/s\n", double(run.latencies.size()) / seconds);
    std::printf("mcp_p50: %.1f ms\n", percentile(run.latencies, 0.50));
    std::printf("mcp_p99: %.1f ms\n", percentile(run.latencies, 0.99));
    std::printf("mcp_failed_calls: %d calls\n", run.failures);
    std::printf("mcp_acknowledged_updates: %lld updates\n", static_cast<long long>(updates));
    std::printf("mcp_pages_wrong_or_missing: %d pages\n", wrong);
    return wrong == 0 && run.failures == 0 ? 0 : 1;
}
