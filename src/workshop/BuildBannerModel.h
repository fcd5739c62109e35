#pragma once

#include "model/PageSummary.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn {

class AppState;

// What the build banner of a spec shows: a build following its visible job,
// or the offer to build with the pull request the last build left.
struct BuildBannerModel
{
    // A build runs and the visible job is its own.
    bool building = false;
    // The visible job's step while building.
    QString step;
    // "En construcción" or "¿Lista para construir?" otherwise.
    QString heading;
    std::optional<QUrl> pr;
    // What the last build did and what stopped it, when it opened no pull
    // request; empty otherwise.
    QString note;
    // "Construir con Claude Code" is enabled: no visible job runs.
    bool canStart = false;

    static BuildBannerModel of(const AppState &state, const PageSummary &page);

    friend bool operator==(const BuildBannerModel &, const BuildBannerModel &) = default;
};

} // namespace tavorn
