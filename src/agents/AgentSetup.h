#pragma once

#include "agents/AgentEndpoint.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn {

// The texts and links with which an outside AI tool is pointed at the MCP
// endpoint under the server name "tavorn". They are pasted into other
// programs, so each is exact to the character.
namespace AgentSetup {

// The hosts behind the links into other programs.
inline constexpr QLatin1StringView claudeWebHost{"claude.ai"};
inline constexpr QLatin1StringView claudeCodeDocsHost{"docs.claude.com"};
inline constexpr QLatin1StringView cursorDeepLinkHost{"anysphere.cursor-deeplink"};

// The address with the token in the query key "key", for clients that send
// no headers.
QString privateLink(const AgentEndpoint &endpoint);
// One terminal line that registers the server for every folder of the user,
// replacing one registered before.
QString claudeCommand(const AgentEndpoint &endpoint);
// The configuration of an MCP server over HTTP, on one line.
QString json(const AgentEndpoint &endpoint);
// Cursor's install link with the compact configuration in Base64.
std::optional<QUrl> cursorInstallURL(const AgentEndpoint &endpoint);

// The Claude web application's connectors page.
const QUrl &claudeConnectors();
// A new conversation in the Claude web application starting with `prompt`.
std::optional<QUrl> claudeChat(const QString &prompt);
// Claude Code's installation guide.
QUrl claudeCodeInstallGuide();

} // namespace AgentSetup

} // namespace tavorn
