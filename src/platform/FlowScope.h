#pragma once

#include "platform/CancellationToken.h"

#include <utility>

namespace tavorn {

// What an asynchronous flow belongs to: the signed-in session, the selected
// product, an open sheet. A flow takes token() when it starts and, after
// each co_await, stops without writing anything once that token is
// cancelled. end() cancels the token every flow took so far; flows started
// afterwards take a fresh one. Destroying a scope does not end it: its owner
// ends it first (a sheet in its destructor), while what the flows touch on
// cancellation is still whole.
class FlowScope
{
public:
    FlowScope() = default;
    FlowScope(const FlowScope &) = delete;
    FlowScope &operator=(const FlowScope &) = delete;

    const CancellationToken &token() const { return m_token; }

    void end()
    {
        // The fresh token is in place before anyone hears of the end, so a
        // flow restarted from a cancel callback takes the new one.
        const CancellationToken ended = std::exchange(m_token, CancellationToken());
        ended.cancel();
    }

private:
    CancellationToken m_token;
};

} // namespace tavorn
