#pragma once

namespace tavorn {

// The loaded state of one linked Figma file.
// Its fields arrive with the feature that reads and writes it.
struct DesignFileState
{
    friend bool operator==(const DesignFileState &, const DesignFileState &) = default;
};

} // namespace tavorn
