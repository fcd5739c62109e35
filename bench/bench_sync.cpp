// A sync pass over 5,000 pages of about 2 KB when nothing changed on either
// side: how many requests it makes and the CPU time it costs this process's
// main thread. The local backend runs in a thread of its own, so its work is
// not counted. Medians over repeated passes.
#include "BlockingWait.h"
#include "DevBackend.h"
#include "backend/LocalStore.h"
#include "backend/SupabaseClient.h"
#include "backend/SyncEngine.h"
#include "platform/MemoryKeychain.h"
#include "platform/Uuid.h"
#include "support/Figures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;

using namespace tavorn;
using tavorn::test::blockingWait;

using tavorn::bench::median;
using tavorn::bench::threadCpuMs;

namespace {

constexpr int pageCount = 5000;
constexpr int runs = 7;

// The local backend on a thread of its own; calls into it block until done.
class ServerThread final : public QThread
{
public:
    // The backend is created, run and destroyed inside run(), so it belongs to this thread and the
    // calls queued by call() are handled by exec(). Creating it in the constructor would tie it to
    // the thread that builds this object. quit() makes exec() return, and the backend then goes
    // away on the thread it lived on.
    void run() override
    {
        backend = std::make_unique<devbackend::DevBackend>();
        backend->setPasswordIterations(1000);
        backend->start();
        // Released only after start(), so whoever acquires it finds the pointer set and the
        // backend started.
        ready.release();
        exec();
        backend.reset();
    }

    // The lambda may capture by reference because the caller waits until it has run. Its result
    // must be default-constructible and not void. Calling this from the server thread itself would
    // deadlock.
    template <typename F> auto call(F f)
    {
        decltype(f()) result;
        QMetaObject::invokeMethod(
            backend.get(), [&] { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }

    std::unique_ptr<devbackend::DevBackend> backend;
    QSemaphore ready;
};

QString about2KB(int n)
{
    // Sizes count UTF-16 units. Page 0 has a heading of 12 and the sentence adds 65 each time, so
    // 31 rounds end at 2,027.
    QString text = u"# Página %1\n\n"_s.arg(n);
    while (text.size() < 2000)
        text += u"Los usuarios necesitan exportar sus datos sin perder el formato. "_s;
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before anything asks QStandardPaths for a folder, so that the paths it gives are test
    // ones and not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);

    ServerThread server;
    server.start();
    // Without this wait, call() could use the backend pointer before run() has set it.
    server.ready.acquire();
    const QString email = u"bench@example.com"_s;
    const QString password = u"una-clave-larga-1"_s;
    const QUuid userID = *Uuid::parse(*server.call([&] { return server.backend->createUser(email, password); }));
    const QUrl base = server.call([&] { return server.backend->baseUrl(); });
    const QString anonKey = server.call([&] { return server.backend->anonKey(); });

    MemoryKeychain keychain;
    auto client = SupabaseClient::create(Configuration(QJsonObject{{Configuration::supabaseURLKey, base.toString()},
                                                                   {Configuration::supabaseAnonKeyKey, anonKey}}),
                                         keychain);
    blockingWait(client->signIn(email, password));
    // No workspace is inserted here: the code relies on the new account already having one.
    const QJsonArray workspaces = blockingWait(client->select(u"workspaces"_s));
    const QJsonObject productValues{
        {u"workspace_id"_s, workspaces.first()[u"id"_s]}, {u"name"_s, u"Banco"_s}, {u"slug"_s, u"banco"_s}};
    const QUuid productID
        = *Uuid::parse(blockingWait(client->insert(u"products"_s, productValues))[u"id"_s].toString());

    // The pages are written as another device would; the first pass below
    // downloads them all.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int n = 0; n < pageCount; ++n) {
        LocalPage page = LocalPage::newIn(productID, std::nullopt, PageKind::doc, n, std::nullopt, std::nullopt, now);
        page.title = u"Página %1"_s.arg(n);
        page.content = about2KB(n);
        blockingWait(client->rpc(u"sync_page"_s, SyncEngine::syncPageParams(page)));
    }
    // Runs before the store is constructed, so the first pass starts with no local copy of the
    // pages.
    LocalStore::erase(userID);
    LocalStore store(userID);
    SyncEngine engine(*client, store, Clock::system());
    blockingWait(engine.run(), std::chrono::minutes(5)); // both sides now agree
    blockingWait(engine.run(), std::chrono::minutes(1)); // warm-up

    QList<double> cpu, wall;
    qsizetype listRequests = 0, textRequests = 0, otherRequests = 0;
    for (int i = 0; i < runs; ++i) {
        // Emptied before each pass, so the log read afterwards holds one pass only. The 0 is there
        // because call() needs a value to return.
        server.call([&] {
            server.backend->clearRequestLog();
            return 0;
        });
        QElapsedTimer elapsed;
        elapsed.start();
        // Both calls into the server thread, to clear the log and to read it, fall outside the
        // measured stretch.
        const double start = threadCpuMs();
        blockingWait(engine.run());
        cpu.append(threadCpuMs() - start);
        wall.append(double(elapsed.nsecsElapsed()) / 1e6);
        const QList<devbackend::LoggedRequest> log
            = server.call([&] { return server.backend->requestLog().entries(); });
        // Reset on each pass, so the counts printed at the end are those of the last pass and not
        // a sum or a median.
        listRequests = textRequests = otherRequests = 0;
        for (const devbackend::LoggedRequest &request : log) {
            // Requests are sorted by path and then by query: one to the pages table that names its
            // rows with id=in. counts as a text request, any other to that table as a list
            // request.
            if (request.path != QLatin1String("/rest/v1/pages"))
                ++otherRequests;
            else if (request.query.contains(QLatin1String("id=in.")))
                ++textRequests;
            else
                ++listRequests;
        }
    }

    std::printf("sync_unchanged_5000_cpu: %.1f ms\n", median(cpu));
    std::printf("sync_unchanged_5000_wall: %.1f ms\n", median(wall));
    std::printf("sync_unchanged_5000_list_requests: %lld requests\n", static_cast<long long>(listRequests));
    std::printf("sync_unchanged_5000_text_requests: %lld requests\n", static_cast<long long>(textRequests));
    std::printf("sync_unchanged_5000_other_requests: %lld requests\n", static_cast<long long>(otherRequests));

    LocalStore::erase(userID);
    // quit() ends exec() and wait() lets run() finish destroying the backend. Qt aborts the
    // program if a QThread is destroyed while still running.
    server.quit();
    server.wait();
    return 0;
}
