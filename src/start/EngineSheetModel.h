#pragma once

#include "ai/ClaudeCodeStatus.h"

#include <QString>

#include <optional>

namespace tavorn {

// What the engine sheet shows for one state of the engine: its two steps,
// the install's progress, the connect button and the install's error.
struct EngineSheetModel
{
    bool installDone = false;
    // While installing: the bar (0 to 1) and its line; otherwise the
    // install step's description.
    bool showsProgress = false;
    double progress = 0;
    QString installText;
    bool signInDone = false;
    QString signInText;
    // Gone once the engine is ready.
    bool showsButton = true;
    QString button;
    bool buttonEnabled = true;
    std::optional<QString> error;

    friend bool operator==(const EngineSheetModel &, const EngineSheetModel &) = default;

    static EngineSheetModel of(const std::optional<ClaudeCode::Status> &status,
                               const std::optional<QString> &connecting, const std::optional<QString> &connectError,
                               const std::optional<int> &downloadedMB);

    // The MB the bar counts as full: a little less than the "unos 320 MB" the
    // texts promise, so it fills before the install ends.
    static constexpr double fullMB = 318;
};

} // namespace tavorn
