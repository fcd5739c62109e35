#pragma once

#include <QString>

#include <optional>

namespace tavorn::ClaudeCode {

using namespace Qt::StringLiterals;

// The authMethod Claude Code reports after a sign-in with a Claude
// subscription (the name of Claude's web site).
inline const QString subscriptionAuthMethod = u"claude.ai"_s;

// What one check of the local Claude Code program found. Without a path the
// program was not found and every other field is empty.
struct Status
{
    std::optional<QString> path;
    // The trimmed output of "--version"; nothing when that run did not start.
    std::optional<QString> version;
    bool loggedIn = false;
    // "none" when the program says it is signed out.
    std::optional<QString> authMethod;
    std::optional<QString> email;

    friend bool operator==(const Status &, const Status &) = default;
};

} // namespace tavorn::ClaudeCode
