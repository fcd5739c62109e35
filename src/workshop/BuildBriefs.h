#pragma once

#include "model/BuildBrief.h"

namespace tavorn {

class AppState;
struct PageSummary;
struct PMInsight;
struct PMReport;

// The briefs a build starts from.
namespace BuildBriefs {

// From a spec: the spec, the decision behind each of its sketches (latest
// version first) and the first sketch that was chosen. Reads the state's
// pages, so it runs on the main thread.
BuildBrief forSpec(const PageSummary &spec, const AppState &state);
// From a stored analysis report of the product manager.
BuildBrief forReport(const PMReport &report);
// From an insight of the product manager.
BuildBrief forInsight(const PMInsight &insight);

} // namespace BuildBriefs

} // namespace tavorn
