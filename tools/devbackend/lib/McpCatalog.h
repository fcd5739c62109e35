#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace tavorn::devbackend::McpCatalog {

// The tools as tools/list gives them: name, title, Spanish description,
// input schema and hints (read only, never destructive).
const QJsonArray &tools();
// One tool's entry, or an empty object.
QJsonObject tool(const QString &name);
bool writes(const QString &toolName);

// The prompts as prompts/list gives them, and one prompt's messages.
const QJsonArray &prompts();
bool hasPrompt(const QString &name);
QJsonArray promptMessages(const QString &name, const QJsonObject &arguments);

// What documentation_guide answers: how Tavorn's pages are written.
QString documentationGuide();
// A few lines for initialize's "instructions".
QString instructions();

} // namespace tavorn::devbackend::McpCatalog
