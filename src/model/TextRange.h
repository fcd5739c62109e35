#pragma once

#include <QtGlobal>

namespace tavorn {

// A stretch of a QString in UTF-16 units, as text views count.
struct TextRange
{
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }

    bool operator==(const TextRange &) const = default;
};

} // namespace tavorn
