#pragma once

#include "workshop/AgentWorktree.h"

#include <QString>

#include <optional>

namespace tavorn {

// What a build that opened no pull request left in its worktree, and why it
// stopped there, as its spec tells it.
struct BuildOutcome
{
    // Commits on the branch since the build began; nothing when git could
    // not tell.
    std::optional<int> commits;
    // The worktree holds changes nobody committed; nothing when git could
    // not tell.
    std::optional<bool> uncommitted;
    // Claude Code's last words, or the run's error.
    QString reason;

    // Nothing to keep: no commit and no change, both known for sure.
    bool leftNothing() const { return commits == 0 && uncommitted == false; }
    // The sentence the spec shows: what the build did, what stopped it, and
    // where its work stays when it left any.
    QString note(const AgentWorktree &worktree) const;
    // The last line with words of a final message.
    static QString lastLine(const QString &text);
};

} // namespace tavorn
