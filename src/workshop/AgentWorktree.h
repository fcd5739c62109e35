#pragma once

#include "workshop/AgentWorktree.h"

#include <QString>

namespace tavorn {

// A worktree made for Claude Code to work in, apart from the person's own
// checkout: its folder and the branch it is on.
struct AgentWorktree
{
    QString folder;
    QString branch;

    friend bool operator==(const AgentWorktree &, const AgentWorktree &) = default;
};

} // namespace tavorn
