#pragma once

#include <QString>

namespace tavorn {

// The one visible AI job: title, current step, cost, running flag, error, page to open, summary.
// Its remaining fields arrive with the feature that reads and writes it.
struct PMJob
{
    QString title;
    // What the job is doing now, in Spanish.
    QString step;
    bool running = false;

    friend bool operator==(const PMJob &, const PMJob &) = default;
};

} // namespace tavorn
