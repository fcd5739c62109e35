#pragma once

namespace tavorn {

// The git state of a product's local code folder.
// Its fields arrive with the feature that reads and writes it.
struct ProjectStatus
{
    friend bool operator==(const ProjectStatus &, const ProjectStatus &) = default;
};

} // namespace tavorn
