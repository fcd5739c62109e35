/*
 * Turns stored text into one of four tool choices and supplies the words for it, with `other`
 * given generic wording in sentences and token names.
 */
#include "agents/DocumentingAgent.h"

using namespace Qt::StringLiterals;

namespace tavorn {

DocumentingAgent DocumentingAgent::fromStored(QStringView text)
{
    return fromRawValue(text).value_or(claude);
}

QString DocumentingAgent::name() const
{
    switch (m_value) {
    case claude:
        return u"Claude"_s;
    case cursor:
        return u"Cursor"_s;
    case claudeCode:
        return u"Claude Code"_s;
    case other:
        return u"Otra"_s;
    }
    // The switch has no default, so a compiler can warn when a new case lacks a label.
    Q_UNREACHABLE();
    return {};
}

QString DocumentingAgent::inSentence() const
{
    return m_value == other ? u"tu IA"_s : name();
}

QString DocumentingAgent::agentWord() const
{
    return m_value == other ? u"IA"_s : name();
}

QString DocumentingAgent::accessName(const QString &prefix) const
{
    return prefix + u" \u00B7 "_s + agentWord();
}

} // namespace tavorn
