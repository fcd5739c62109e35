#include "workshop/RepositoryQueue.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The repository's own git folder, so that its working folder, the folder
// git names for it and another spelling of either share one queue.
QString gitFolderOf(const QString &repository)
{
    const QFileInfo inside(QDir(repository).filePath(u".git"_s));
    const QFileInfo folder = inside.isDir() ? inside : QFileInfo(repository);
    const QString canonical = folder.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder.absoluteFilePath()) : canonical;
}

} // namespace

QCoro::Task<RepositoryQueue::Turn> RepositoryQueue::turn(QString repository)
{
    m_latest.removeIf([](const auto &entry) { return entry.value()->isDone(); });
    auto over = std::make_shared<Completion>();
    const std::shared_ptr<Completion> before = std::exchange(m_latest[gitFolderOf(repository)], over);
    // Only locals from here on: the queue may be gone when the wait ends.
    if (before && !before->isDone())
        co_await qCoro(before.get(), &Completion::finished);
    co_return Turn(std::move(over));
}

} // namespace tavorn
