#pragma once

#include "ai/ClaudeCodeStatus.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace tavorn {

// What the request-change sheet lets the person do with what they typed.
struct RequestChangeModel
{
    // The request as it is filed: trimmed at both ends, inner breaks kept.
    QString request;
    bool canDoNow = false;
    QString doNowHelp;
    bool canAddToBacklog = false;

    static RequestChangeModel of(const QString &text, const std::optional<QUuid> &workshopRunning,
                                 const std::optional<ClaudeCode::Status> &claudeStatus);

    static const QStringList examples;

    friend bool operator==(const RequestChangeModel &, const RequestChangeModel &) = default;
};

} // namespace tavorn
