#pragma once

namespace tavorn::ClaudeCode {

// What one check of the local Claude Code program found: path, version,
// signed-in state, sign-in method, account e-mail.
// Its fields arrive with the feature that reads and writes it.
struct Status
{
    friend bool operator==(const Status &, const Status &) = default;
};

} // namespace tavorn::ClaudeCode
