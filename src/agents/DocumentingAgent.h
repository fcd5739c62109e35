#pragma once

#include "platform/RawEnum.h"

#include <QString>

namespace tavorn {

namespace DocumentingAgentCases {
enum Value { claude, cursor, claudeCode, other };
} // namespace DocumentingAgentCases

// The kinds of outside AI tool that the access screens offer, with the words
// their texts and the names of access tokens use. Stored under the user
// default "documentAgent" by its raw value.
class DocumentingAgent final : public RawEnum<DocumentingAgent, DocumentingAgentCases::Value>
{
public:
    using enum DocumentingAgentCases::Value;
    using RawEnum::RawEnum;
    static constexpr RawCase<Value> cases[]
        = {{claude, u"claude"}, {cursor, u"cursor"}, {claudeCode, u"claudeCode"}, {other, u"other"}};

    // The stored choice, Claude when the text names no tool.
    static DocumentingAgent fromStored(QStringView text);

    // The label of the choice.
    QString name() const;
    // The word a sentence uses for the tool ("Conectar tu IA").
    QString inSentence() const;
    // "<prefix> · <agent word>": the name of a new access token.
    QString accessName(const QString &prefix) const;

private:
    QString agentWord() const;
};

} // namespace tavorn
