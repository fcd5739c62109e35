#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace tavorn::devbackend {

// Copies a database's write-ahead log back into the database on a thread and
// a connection of its own, so the fsyncs of a checkpoint are not paid by the
// thread that answers requests. Its checkpoints are passive: they never wait
// for the writer nor hold it up. The writer says after each commit how long
// the log is; passes are coalesced, one more at most while one runs.
//
// A passive pass lets SQLite start the log again from its beginning only
// when no write came while it ran; under steady writes that moment may not
// come, so the writer still bounds the log itself (checkpointOnWriter()).
class Checkpointer final
{
public:
    // The file must already be in WAL mode. Throws DatabaseError.
    explicit Checkpointer(const QString &path);
    // Waits for a pass in progress; none starts afterwards.
    ~Checkpointer();
    Checkpointer(const Checkpointer &) = delete;
    Checkpointer &operator=(const Checkpointer &) = delete;

    // A commit left `frames` pages in the log.
    void logGrew(int frames);
    // Runs a RESTART checkpoint on the writer's connection once the pass in
    // progress, if any, has ended, with no pass starting meanwhile: a pass
    // holds SQLite's checkpoint lock, and the writer's checkpoint would
    // otherwise give up at once and leave the log growing.
    void checkpointOnWriter(sqlite3 *writer, const char *name);

    // Below this many pages in the log a commit wakes no pass: a pass at every
    // small commit would make the writer start the log anew, and sync its
    // header, nearly every time. Above it passes follow each other while
    // commits come: short passes are the likeliest to end between two
    // commits, and only then can the log start anew.
    static constexpr int framesPerPass = 256;

private:
    void run();

    sqlite3 *m_db = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_passEnded;
    bool m_pending = false;
    bool m_passRunning = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace tavorn::devbackend
