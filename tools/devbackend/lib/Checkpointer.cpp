/*
 * Keeps a database's log short from a worker thread that sleeps until a commit reports enough
 * pages. The flags are shared under one mutex, which the worker releases while SQLite copies
 * pages, so a commit can report growth during a pass. The writer uses the same mutex to keep
 * passes away while it checkpoints by itself.
 */
#include "Checkpointer.h"

#include "Database.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

Checkpointer::Checkpointer(const QString &path)
{
    const int result
        = sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result != SQLITE_OK) {
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : u"out of memory"_s;
        // SQLite may leave a handle even when opening fails. Closing a null one does nothing, so
        // this covers both cases.
        sqlite3_close(m_db);
        throw DatabaseError(result, message);
    }
    // A first read opens the log: a connection that has read nothing yet
    // has no log to checkpoint.
    sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    m_thread = std::thread([this] { run(); });
}

Checkpointer::~Checkpointer()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    sqlite3_close(m_db);
}

void Checkpointer::logGrew(int frames)
{
    if (frames < framesPerPass)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_pending = true;
    }
    m_wake.notify_one();
}

void Checkpointer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending || m_stopping; });
        if (m_stopping)
            return;
        // Cleared before the pass, so growth reported while it runs sets it again and brings one
        // more pass.
        m_pending = false;
        m_passRunning = true;
        lock.unlock();
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
        m_passRunning = false;
        m_passEnded.notify_all();
    }
}

void Checkpointer::checkpointOnWriter(sqlite3 *writer, const char *name)
{
    std::unique_lock lock(m_mutex);
    // The wait gives up the mutex so that run() can finish its pass. It is then held through the
    // checkpoint below, which keeps run() from starting another.
    m_passEnded.wait(lock, [this] { return !m_passRunning; });
    sqlite3_wal_checkpoint_v2(writer, name, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
}

} // namespace tavorn::devbackend
