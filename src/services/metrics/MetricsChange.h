#pragma once

#include <QString>

#include <optional>

namespace tavorn {

// How a figure moved against the one before: "+20 % frente a la anterior",
// and which way: a change that rounds to 0 % is flat, whichever its sign.
struct MetricsChange
{
    enum class Trend { up, down, flat };

    QString text;
    Trend trend = Trend::flat;

    friend bool operator==(const MetricsChange &, const MetricsChange &) = default;

    // Nothing when either figure is missing or not finite, the previous one
    // is not above 0, or the percentage has no whole form. The percentage is rounded half away from zero and written as
    // a whole number, so a fall of less than half a per cent reads "0" (never "-0") and is flat.
    static std::optional<MetricsChange> of(std::optional<double> current, std::optional<double> previous);
    // The first two words: "+20 %".
    QString shortText() const;
};

} // namespace tavorn
