#pragma once

#include "platform/Completion.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>

namespace tavorn {

// Changes to one repository's worktrees and branches, one at a time. While
// git adds a worktree or deletes a branch it reads every worktree's records,
// and it refuses one that another git is still writing; two new worktrees
// made at once would also both take the same free branch name.
class RepositoryQueue
{
public:
    // Held while one change runs; the next one waiting on the repository
    // starts when it goes.
    class Turn
    {
    public:
        explicit Turn(std::shared_ptr<Completion> over) : m_over(std::move(over)) { }
        Turn(Turn &&) = default;
        Turn &operator=(Turn &&other) noexcept
        {
            if (this != &other) {
                end();
                m_over = std::move(other.m_over);
            }
            return *this;
        }
        ~Turn() { end(); }

    private:
        void end()
        {
            if (m_over)
                m_over->finish();
            m_over.reset();
        }

        std::shared_ptr<Completion> m_over;
    };

    // Waits until the turns taken earlier on the repository (a folder in
    // it or its git folder, by any name) are over. The turn may outlive
    // the queue.
    QCoro::Task<Turn> turn(QString repository);

private:
    // The end of the latest turn taken on each repository.
    QHash<QString, std::shared_ptr<Completion>> m_latest;
};

} // namespace tavorn
