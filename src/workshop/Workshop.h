#pragma once

namespace tavorn {

// The saved chat-and-branch session of a spec or requested change.
// Its fields arrive with the feature that reads and writes it.
struct Workshop
{
    friend bool operator==(const Workshop &, const Workshop &) = default;
};

} // namespace tavorn
