#pragma once

namespace tavorn {

// The production picture of one product, gathered from its services.
// Its fields arrive with the feature that reads and writes it.
struct ProductionSnapshot
{
    friend bool operator==(const ProductionSnapshot &, const ProductionSnapshot &) = default;
};

} // namespace tavorn
