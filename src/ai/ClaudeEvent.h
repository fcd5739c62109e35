#pragma once

#include "ai/ClaudeUsage.h"

#include <QString>

namespace tavorn::ClaudeCode {

// One thing a Claude Code run reported, in the order it printed them.
class Event
{
public:
    enum class Case { progress, finished, usage, session, text };

    // A short Spanish description of a tool call.
    static Event progress(QString text) { return Event(Case::progress, std::move(text)); }
    // The run's result; every run ends with at least one.
    static Event finished(QString text, bool isError)
    {
        Event event(Case::finished, std::move(text));
        event.m_isError = isError;
        return event;
    }
    static Event usage(ClaudeUsage usage)
    {
        Event event(Case::usage, {});
        event.m_usage = std::move(usage);
        return event;
    }
    static Event session(QString sessionID) { return Event(Case::session, std::move(sessionID)); }
    // A piece of the assistant's answer.
    static Event text(QString text) { return Event(Case::text, std::move(text)); }

    Case type() const { return m_case; }
    // The progress text, the result text, the session id or the answer text.
    const QString &payloadText() const { return m_text; }
    bool isError() const { return m_isError; }
    const ClaudeUsage &usageReading() const { return m_usage; }

    friend bool operator==(const Event &, const Event &) = default;

private:
    Event(Case type, QString text) : m_case(type), m_text(std::move(text)) { }

    Case m_case;
    QString m_text;
    bool m_isError = false;
    ClaudeUsage m_usage;
};

} // namespace tavorn::ClaudeCode
