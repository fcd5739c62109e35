#pragma once

#include "ai/ClaudeCodeStatus.h"

#include <QString>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

// What the views that get the engine ready read of it: Claude Code on this
// computer, installed and signed in, and the progress of connecting it.
namespace EngineReadiness {

// The progress texts AIState::connectClaude shows while it installs and
// while the browser sign-in is open.
inline const QString installingText = u"Instalando Claude Code…"_s;
inline const QString signingInText = u"Entra en el navegador…"_s;

// The host of Claude's web site, which the texts name.
inline const QString claudeWebHost = u"claude.ai"_s;

inline bool installed(const std::optional<ClaudeCode::Status> &status)
{
    return status && status->path;
}

// The engine is ready only when signed in: installed and signed out is not.
inline bool ready(const std::optional<ClaudeCode::Status> &status)
{
    return status && status->loggedIn;
}

inline bool installing(const std::optional<QString> &connecting)
{
    return connecting == installingText;
}

inline bool signingIn(const std::optional<QString> &connecting)
{
    return connecting == signingInText;
}

} // namespace EngineReadiness

} // namespace tavorn
