#pragma once

#include "platform/CancellationToken.h"
#include "platform/SharedTask.h"

namespace tavorn {

// Work that nobody awaits where it starts (a build, a workshop turn, a sync
// pass): kept so that later actions can find it, join it or cancel it.
struct BackgroundTask
{
    SharedTask<void> task;
    CancellationToken cancellation;
};

} // namespace tavorn
