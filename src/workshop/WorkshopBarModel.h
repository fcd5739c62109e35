#pragma once

#include "ai/ClaudeUsage.h"
#include "workshop/Workshop.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;

// What the workshop screen's bar shows: the page's code, title and badge,
// the branch, the plan's use, and which of its buttons may be pressed.
struct WorkshopBarModel
{
    // Empty when the page is not found or has no number.
    QString code;
    QString title;
    // "Cambio" for a requested change, the status label otherwise, empty
    // when the page is not found.
    QString badge;
    // Drawn after the branch symbol: no font here has the "⑂" glyph.
    QString branch;
    std::optional<QString> usage;
    // A turn of this workshop runs: its buttons wait.
    bool running = false;
    // A "Guardar" of this workshop is committing: the button waits.
    bool saving = false;
    // The pull request to show; "Subir y abrir PR" while there is none.
    std::optional<QUrl> pullRequest;

    static WorkshopBarModel of(const AppState &state, const Workshop &workshop);

    // "◔ <n> % de tu plan" for the five-hour window, nothing without one
    // or for a share that is no number.
    static std::optional<QString> usageText(const std::optional<ClaudeUsage> &usage);
    // The workshop's own address first, then the last build's when that
    // build was on the workshop's branch; only an https address with a host,
    // or one on the configured GitHub site (the stand-in's, in a test build).
    static std::optional<QUrl> pullRequestOf(const Workshop &workshop, const std::optional<QUrl> &buildPR,
                                             const std::optional<QString> &buildBranch, const QUrl &gitHubWeb);

    friend bool operator==(const WorkshopBarModel &, const WorkshopBarModel &) = default;
};

} // namespace tavorn
