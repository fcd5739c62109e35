#include "backend/FileWriteQueue.h"

namespace tavorn {

FileWriteQueue::FileWriteQueue()
{
    // One thread: the pool's queue keeps the posting order.
    m_thread.setMaxThreadCount(1);
    m_thread.setObjectName(QStringLiteral("Tavorn cache writes"));
}

FileWriteQueue::~FileWriteQueue()
{
    finish();
}

void FileWriteQueue::post(std::function<void()> write)
{
    m_thread.start(std::move(write));
}

void FileWriteQueue::finish()
{
    m_thread.waitForDone();
}

} // namespace tavorn
