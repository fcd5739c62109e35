// Load on the local backend program: many writers calling sync_page at once
// for a fixed time, over loopback, each waiting for its answer before the
// next write. Half the writes create a page, half change one the writer made
// before. The database also holds many pages of another account, as a
// shared backend does. Prints requests per second and latency percentiles,
// then checks that every acknowledged write is stored exactly once with the
// text last acknowledged. The p99 has its aim beside it; the backend's CPU
// time per request is the figure that holds still on a loaded machine.
//
//   bench_syncload [--backend PATH] [--writers 50] [--seconds 20] [--other-pages 100000]
#include "DevBackend.h"
#include "support/BackendLoad.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString anonKey = u"bench-anon-key"_s;
const QString password = u"una-clave-larga-1"_s;

// Lower case and without braces. The final check looks ids up as plain text, so the form sent has
// to match the form read back.
QString newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Creates the accounts and the other account's pages straight in the
// database, then drops the lookup indexes, so an older backend finds the
// data as it would have left it and a newer one builds its indexes at start.
void seed(const QString &dataDir, int otherPages)
{
    {
        // The inner block ends this backend's life before the same database file is opened
        // directly below.
        tavorn::devbackend::DevBackendOptions options;
        options.dataDir = dataDir;
        options.anonKey = anonKey;
        tavorn::devbackend::DevBackend backend(std::move(options));
        backend.setPasswordIterations(1000);
        const QString other = *backend.createUser(u"otra@example.com"_s, password);
        backend.createUser(u"ana@example.com"_s, password);
        QString workspace;
        // The table holds the workspaces of both accounts, so the owner decides which one receives
        // the bulk pages.
        for (const QJsonValue &row : backend.allRows(u"workspaces"_s)) {
            if (row[u"owner_id"_s].toString() == other)
                workspace = row[u"id"_s].toString();
        }
        const QString product = newID();
        backend.writeStraight(
            u"INSERT INTO products (id, workspace_id, name, slug, icon, figma_files, created_at) VALUES (?, ?, 'Otra', 'otra', 'x', '[[]]', '2026-01-01T00:00:00.000000+00:00')"_s,
            {product, workspace});
        // One transaction around the inserts. Otherwise SQLite would commit each row on its own,
        // which is very slow for 100,000 pages.
        backend.writeStraight(u"BEGIN"_s);
        for (int i = 0; i < otherPages; ++i) {
            backend.writeStraight(
                u"INSERT INTO pages (id, product_id, title, slug, content, kind, status, is_public, position, number, related, created_at, edited_at) VALUES (?, ?, ?, ?, 'texto', 'spec', 'draft', 0, 1, ?, '[]', '2026-01-01T00:00:00.000000+00:00', '2026-01-01T00:00:00.000000+00:00')"_s,
                {newID(), product, u"Página %1"_s.arg(i), u"pagina-%1"_s.arg(i), i + 1});
        }
        backend.writeStraight(u"COMMIT"_s);
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(dataDir + u"/backend.sqlite3"_s).constData(), &db) != SQLITE_OK)
        qFatal("cannot open the seeded database");
    sqlite3_stmt *list = nullptr;
    // In LIKE an underscore matches any one character, so this takes the indexes whose names end
    // in idx with at least one character before it.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE '%_idx'", -1, &list,
                       nullptr);
    // The names are collected and the statement finalized before anything is dropped, because
    // SQLite refuses to drop an index while a SELECT on the same connection is still open.
    QStringList indexes;
    while (sqlite3_step(list) == SQLITE_ROW)
        indexes.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list, 0))));
    sqlite3_finalize(list);
    for (const QString &index : indexes)
        sqlite3_exec(db, ("DROP INDEX \"" + index.toUtf8() + "\"").constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Write
{
    QString id;
    QString content;
};

// One simulated client with at most one request in flight. Reply handlers keep a reference to it,
// so it must neither move nor die while the load runs.
struct Writer
{
    int number = 0;
    // One manager per writer: a QNetworkAccessManager opens only a few connections at a time to
    // one host, so a shared one would queue the writers behind each other.
    std::unique_ptr<QNetworkAccessManager> network;
    QList<Write> mine; // acknowledged pages, with the text last acknowledged
    // Goes up with each attempt, failed ones included, so no two texts of a writer are alike.
    int sent = 0;
};

// Shared by the writers without a lock, since the reply handlers run on the main thread's event
// loop.
struct Run : tavorn::bench::LoadRun
{
    const tavorn::bench::BackendProgram *backend = nullptr;
    QString token;
    QString product;
    QHash<QString, QString> acknowledged; // id -> text last acknowledged
};

// Takes the token as it stands at the time of the call: still empty for the sign-in request,
// filled in for those after it.
QNetworkRequest request(const Run &run, const QString &path)
{
    return run.backend->request(path, run.token);
}

// Apart from the id and the text, the values are fixed or follow from the writer and the id. An
// update therefore repeats what the creation sent, with only p_content changed.
QJsonObject syncParams(const Run &run, const Write &write, int writer)
{
    return QJsonObject{{"p_id", write.id},
                       {"p_product_id", run.product},
                       {"p_parent_id", QJsonValue::Null},
                       {"p_title", u"Escritor %1 página %2"_s.arg(writer).arg(write.id.left(8))},
                       {"p_content", write.content},
                       {"p_kind", "spec"},
                       {"p_status", "draft"},
                       {"p_area", QJsonValue::Null},
                       {"p_related", QJsonArray()},
                       {"p_position", 1.0},
                       {"p_edited_at", "2026-03-01T09:30:05.250Z"},
                       {"p_base_edited_at", QJsonValue::Null}};
}

// Sends one write and returns. The reply handler calls it again, so each writer is a chain driven
// by the event loop, which ends once goesOn() is false.
void writeNext(Run &run, Writer &writer)
{
    if (!run.goesOn())
        return;
    // The first write has nothing to change, so it creates a page. After that bounded(2) gives 0
    // or 1, which splits the writes about evenly.
    const bool update = !writer.mine.isEmpty() && QRandomGenerator::global()->bounded(2) == 0;
    // An index of -1 marks a creation. A real index is still right when the reply comes, because
    // the writer has no other request in flight and its list never shrinks.
    const qsizetype index = update ? QRandomGenerator::global()->bounded(writer.mine.size()) : -1;
    // The seventh text of writer 3 is "Texto 7 del escritor 3 " eight times over. The number lets
    // the final check tell the last text from an earlier one.
    Write write{update ? writer.mine[index].id : newID(),
                u"Texto %1 del escritor %2 "_s.arg(++writer.sent).arg(writer.number).repeated(8)};
    // Taken before the request and its body are built, so the latency includes that work too.
    const qint64 started = run.clock.nsecsElapsed();
    QNetworkReply *reply = writer.network->post(request(run, u"/rest/v1/rpc/sync_page"_s),
                                                QJsonDocument(syncParams(run, write, writer.number)).toJson());
    // The write is captured by copy, as the local is gone when the reply arrives. The run and the
    // writer are captured by reference and must outlive the request.
    QObject::connect(reply, &QNetworkReply::finished, reply, [&run, &writer, reply, write, index, started] {
        // The reply is emitting this very signal, so it can't be deleted on the spot.
        reply->deleteLater();
        run.answered(started);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only a 200 changes what the final check expects. When no HTTP answer came the attribute
        // is empty, which reads as 0 and counts as a failure.
        if (status == 200) {
            run.acknowledged.insert(write.id, write.content);
            if (index >= 0)
                writer.mine[index] = write;
            else
                writer.mine.append(write);
        } else {
            ++run.failures;
        }
        // Comes after the records are updated, so the next write can already pick the page just
        // acknowledged. A failure does not stop the writer.
        writeNext(run, writer);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption backendOption = tavorn::bench::backendProgramOption();
    const QCommandLineOption writersOption(u"writers"_s, u"Writers at once."_s, u"N"_s, u"50"_s);
    const QCommandLineOption secondsOption(u"seconds"_s, u"How long they write."_s, u"S"_s, u"20"_s);
    const QCommandLineOption otherOption(u"other-pages"_s, u"Pages of another account."_s, u"N"_s, u"100000"_s);
    parser.addOptions({backendOption, writersOption, secondsOption, otherOption});
    parser.process(app);

    QTemporaryDir data;
    // Must finish before the backend program is started on the same folder.
    seed(data.path(), parser.value(otherOption).toInt());

    const tavorn::bench::BackendProgram backend(parser.value(backendOption), data.path(), anonKey);
    Run run;
    run.backend = &backend;

    QNetworkAccessManager setup;
    const QJsonObject credentials{{"email", "ana@example.com"}, {"password", password}};
    // A missing or malformed answer gives an empty string through this chain, and the check below
    // then stops the run.
    run.token = tavorn::bench::blockingCall(setup, request(run, u"/auth/v1/token?grant_type=password"_s), "POST",
                                            QJsonDocument(credentials).toJson())
                    .object()
                    .value(u"access_token"_s)
                    .toString();
    run.product = tavorn::bench::createLoadProduct(setup, backend, run.token);
    if (run.token.isEmpty() || run.product.isEmpty())
        qFatal("could not sign in or create the product");

    const int writerCount = parser.value(writersOption).toInt();
    // Given its full size at once and never grown: a reallocation would leave the reply handlers
    // with dangling references.
    std::vector<Writer> writers(writerCount);
    // Read after signing in and creating the product, so their CPU time is not charged to the
    // load.
    const double cpuBefore = backend.cpuMs();
    run.start(writerCount, parser.value(secondsOption).toDouble());
    for (int i = 0; i < writerCount; ++i) {
        writers[i].number = i + 1;
        writers[i].network = std::make_unique<QNetworkAccessManager>();
        // This only starts each writer's first request. The replies are handled once exec() runs.
        writeNext(run, writers[i]);
    }
    app.exec();
    // Milliseconds times 1,000 are microseconds: 5,000 ms over 20,000 requests gives 250 us. The
    // max avoids a division by zero when nothing was answered.
    const double cpuPerRequest = (backend.cpuMs() - cpuBefore) * 1000 / std::max<qsizetype>(run.latencies.size(), 1);

    // Every acknowledged page exactly once, with its last acknowledged text.
    QHash<QString, int> stored;
    QHash<QString, QString> texts;
    for (const QJsonObject &row : tavorn::bench::allRows(setup, backend, run.token, u"pages"_s, u"content"_s)) {
        // Counted rather than just noted, so an id that comes back twice shows up as 2.
        stored[row[u"id"_s].toString()] += 1;
        texts.insert(row[u"id"_s].toString(), row[u"content"_s].toString());
    }
    int wrong = 0;
    for (auto it = run.acknowledged.cbegin(); it != run.acknowledged.cend(); ++it) {
        // value() gives 0 for an id that was not returned, so this one test catches missing pages,
        // duplicates and outdated texts.
        if (stored.value(it.key()) != 1 || texts.value(it.key()) != it.value())
            ++wrong;
    }
    std::printf("syncload_writers: %d writers\n", writerCount);
    tavorn::bench::printThroughput("syncload", "requests", run);
    std::printf("syncload_p99_aim: 100.0 ms\n");
    std::printf("syncload_backend_cpu_per_request: %.0f us\n", cpuPerRequest);
    std::printf("syncload_failed_requests: %d requests\n", run.failures);
    std::printf("syncload_acknowledged_pages: %lld pages\n", static_cast<long long>(run.acknowledged.size()));
    std::printf("syncload_acknowledged_wrong_or_missing: %d pages\n", wrong);
    // Only a wrong or missing page makes the program fail. Failed requests and a high p99 are
    // printed but leave the exit code at 0.
    return wrong == 0 ? 0 : 1;
}
