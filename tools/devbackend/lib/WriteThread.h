#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tavorn::devbackend {

// A thread of its own for one job at a time: the backend's page writes run
// there while its own thread goes on reading requests off the network.
// Whatever a job touches is handed over with it: the owner leaves it alone
// from run() until wait() has returned, and the mutex taken on both sides
// makes the job's writes visible to the owner then.
class WriteThread final
{
public:
    // `ended` runs on the thread after each job, outside the lock: it tells
    // the owner's thread (a queued call) that wait() will not block.
    explicit WriteThread(std::function<void()> ended);
    // Waits for the job in progress; none runs afterwards.
    ~WriteThread();
    WriteThread(const WriteThread &) = delete;
    WriteThread &operator=(const WriteThread &) = delete;

    // Starts `job`; the one before must have ended (wait()).
    void run(std::function<void()> job);
    // Until the job handed over last has ended.
    void wait();
    // True while a job runs or waits to start.
    bool isBusy();

private:
    void loop();

    std::function<void()> m_ended;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_job;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace tavorn::devbackend
