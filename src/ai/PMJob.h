#pragma once

namespace tavorn {

// The one visible AI job: title, current step, cost, running flag, error, page to open, summary.
// Its fields arrive with the feature that reads and writes it.
struct PMJob
{
    friend bool operator==(const PMJob &, const PMJob &) = default;
};

} // namespace tavorn
