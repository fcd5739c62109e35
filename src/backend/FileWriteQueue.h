#pragma once

#include <QThreadPool>

#include <functional>

namespace tavorn {

// Runs file writes one after another on a thread of its own, in the order
// they were posted, so neither encoding nor the disk holds up the main
// thread. A write posted after another for the same file always lands last.
// Destroying the queue waits for every posted write.
class FileWriteQueue final
{
public:
    FileWriteQueue();
    ~FileWriteQueue();
    FileWriteQueue(const FileWriteQueue &) = delete;
    FileWriteQueue &operator=(const FileWriteQueue &) = delete;

    void post(std::function<void()> write);
    // Blocks until every write posted so far has run.
    void finish();

private:
    QThreadPool m_thread;
};

} // namespace tavorn
