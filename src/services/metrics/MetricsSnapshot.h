#pragma once

namespace tavorn {

// The cached metrics of one product with the time they were fetched.
// Its fields arrive with the feature that reads and writes it.
struct MetricsSnapshot
{
    friend bool operator==(const MetricsSnapshot &, const MetricsSnapshot &) = default;
};

} // namespace tavorn
