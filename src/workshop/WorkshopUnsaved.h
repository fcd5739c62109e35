#pragma once

namespace tavorn {

// What discarding a workshop would lose: edits not committed (new files
// included) and commits that neither a remote nor another branch holds.
// A worktree that cannot be read counts as holding both.
struct WorkshopUnsaved
{
    bool uncommitted = false;
    bool unpushed = false;

    bool any() const { return uncommitted || unpushed; }

    friend bool operator==(const WorkshopUnsaved &, const WorkshopUnsaved &) = default;
};

} // namespace tavorn
