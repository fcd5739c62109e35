#pragma once

#include "ai/ClaudeUsage.h"
#include "platform/CancellationToken.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace tavorn::ClaudeCode {

using namespace std::chrono_literals;

// The first usable "rate_limit_event" reading among stream-json lines.
std::optional<ClaudeUsage> firstUsage(const QByteArray &output);

// A one-turn run on the small model ("responde solo: ok") in the temporary
// folder, for its rate_limit_event. Nothing when the program cannot start or
// reports no usage; a program still running after `limit`, or once `stop`
// is cancelled, is terminated.
QCoro::Task<std::optional<ClaudeUsage>> checkUsage(QString path, std::chrono::milliseconds limit = 120s,
                                                   CancellationToken stop = {});

} // namespace tavorn::ClaudeCode
