#pragma once

#include "ai/ClaudeUsage.h"
#include "model/ColorPair.h"

#include <QString>

#include <optional>

namespace tavorn {

// How the plan-usage card and ring draw a reading.
namespace ClaudeUsageLook {

// A window's fill: red from 0.9, the accent from 0.7, else the primary.
ColorPair fillColor(double used);
// The percentage beside a bar: red from 0.9, else muted.
ColorPair percentColor(double used);
// "42 %".
QString percentText(const ClaudeUsage::Window &window);
// The fill of a bar of `trackWidth`: used × width, the whole track from 1,
// and never under 4 points.
double barFill(double used, double trackWidth);

// The 5-hour share the ring shows; nothing without a reading or its window.
std::optional<double> ringShare(const std::optional<ClaudeUsage> &usage);
// The ring's arc for a share: from 0.03 to 1.
double ringArc(double share);
QString ringHelp(const std::optional<ClaudeUsage> &usage);

} // namespace ClaudeUsageLook

} // namespace tavorn
