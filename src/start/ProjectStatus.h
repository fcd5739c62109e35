#pragma once

#include "model/Service.h"

#include <QSet>
#include <QString>

namespace tavorn {

// The git state of a product's local code folder, and the services its
// files show. A command that failed leaves its field empty or zero.
struct ProjectStatus
{
    QString branch;
    // Changed, staged and untracked paths.
    int uncommitted = 0;
    // Commits on HEAD its upstream lacks, and the other way round.
    int ahead = 0;
    int behind = 0;
    QSet<Service> detected;
    // Whether the folder is a git repository at all, and whether its branch
    // follows one on the remote, without which `ahead` and `behind` say
    // nothing.
    bool repository = true;
    bool hasUpstream = true;

    friend bool operator==(const ProjectStatus &, const ProjectStatus &) = default;
};

} // namespace tavorn
