#pragma once

#include <QDateTime>
#include <QJsonObject>

#include <optional>

namespace tavorn {

class UserDefaults;

// One reading of the Claude plan's usage limits: the rolling 5-hour window
// and the weekly window.
struct ClaudeUsage
{
    struct Window
    {
        double used = 0; // share of the allowance used, 0 to 1
        QDateTime resetsAt;

        // used × 100 as a whole number, halves away from zero (0.005 is 1).
        int percent() const;

        friend bool operator==(const Window &, const Window &) = default;
    };

    std::optional<Window> fiveHour;
    std::optional<Window> week;
    QDateTime checkedAt;

    friend bool operator==(const ClaudeUsage &, const ClaudeUsage &) = default;

    // A reading from the whole object of a "rate_limit_event" line of Claude
    // Code's output: "rate_limit_info" → "unifiedWindows" → "five_hour" and
    // "seven_day", each with "utilization" (0 to 1) and "resetsAt" (seconds
    // since 1970). Nothing when neither window is usable.
    static std::optional<ClaudeUsage> fromEvent(const QJsonObject &event, const QDateTime &now);

    // {"fiveHour": {"used", "resetsAt"}, "week": {…}, "checkedAt"}, dates in
    // seconds since 2001; a missing window is left out. Throws
    // Json::DecodeError.
    static ClaudeUsage fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    // The reading kept under the setting "claudeUsage": nothing when the key
    // is missing or does not decode. Storing nothing stores JSON null, which
    // reads back as nothing.
    static std::optional<ClaudeUsage> saved(const UserDefaults &defaults);
    static void setSaved(UserDefaults &defaults, const std::optional<ClaudeUsage> &usage);
};

} // namespace tavorn
