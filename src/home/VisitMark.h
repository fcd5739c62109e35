#pragma once

namespace tavorn {

// What the user had seen of a product at the last visit.
// Its fields arrive with the feature that reads and writes it.
struct VisitMark
{
    friend bool operator==(const VisitMark &, const VisitMark &) = default;
};

} // namespace tavorn
