#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace tavorn::devbackend {

// Checks a tool's arguments against the JSON schema the tool publishes, so
// the schema an AI reads is the rule it is held to. Understands the parts
// the tools use: type (one or a list), properties, required,
// additionalProperties false, enum, minLength/maxLength, minimum/maximum,
// items, minItems/maxItems. The answer is the first fault as a Spanish
// sentence naming the argument ("«insights[0].kind» debe ser …"), or nothing.
std::optional<QString> checkArguments(const QJsonObject &schema, const QJsonValue &arguments);

} // namespace tavorn::devbackend
