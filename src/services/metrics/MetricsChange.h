#pragma once

#include <QString>

#include <optional>

namespace tavorn {

// How a figure moved against the one before: "+20 % frente a la anterior",
// and whether it went up or stayed equal.
struct MetricsChange
{
    QString text;
    bool up = false;

    friend bool operator==(const MetricsChange &, const MetricsChange &) = default;

    // Nothing when either figure is missing or the previous one is not above
    // 0. The percentage is rounded half away from zero and written as a whole
    // number, so a fall of less than half a per cent reads "0" (never "-0")
    // and still counts as a fall.
    static std::optional<MetricsChange> of(std::optional<double> current, std::optional<double> previous);
    // The first two words: "+20 %".
    QString shortText() const;
};

} // namespace tavorn
