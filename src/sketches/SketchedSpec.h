#pragma once

#include "model/PageSummary.h"
#include "sketches/Sketch.h"

namespace tavorn {

// A spec that has sketches: its page, its latest version and how many
// versions it has.
struct SketchedSpec
{
    PageSummary spec;
    Sketch latest;
    int count = 0;

    friend bool operator==(const SketchedSpec &, const SketchedSpec &) = default;
};

} // namespace tavorn
