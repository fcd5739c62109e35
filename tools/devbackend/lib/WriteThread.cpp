/*
 * Jobs pass to one worker thread through a single slot guarded by a mutex. run() fills the slot
 * and raises the busy flag, loop() empties it and runs the job unlocked, and wait() sleeps on the
 * shared condition variable until the flag drops.
 */
#include "WriteThread.h"

namespace tavorn::devbackend {

WriteThread::WriteThread(std::function<void()> ended) : m_ended(std::move(ended))
{
    m_thread = std::thread([this] { loop(); });
}

WriteThread::~WriteThread()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void WriteThread::run(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_job = std::move(job);
        // Raised here and not in loop(), so that a wait() right after run() blocks even when the
        // thread has not woken yet.
        m_busy = true;
    }
    m_changed.notify_all();
}

void WriteThread::wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
}

bool WriteThread::isBusy()
{
    const std::lock_guard lock(m_mutex);
    return m_busy;
}

void WriteThread::loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A job handed over before the stop still runs: its owner waits for it.
        m_changed.wait(lock, [this] { return m_job || m_stopping; });
        if (!m_job)
            return;
        std::function<void()> job = std::move(m_job);
        m_job = nullptr;
        lock.unlock();
        job();
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
        lock.unlock();
        m_ended();
        lock.lock();
    }
}

} // namespace tavorn::devbackend
