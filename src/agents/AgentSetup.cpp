/*
 * Builds the connection texts and links by joining strings, without escaping the address or the
 * token in the shell line and the JSON. That rests on AgentEndpoint::checked() admitting no
 * quotes, spaces or backslashes; a wider character set there would need escaping here.
 */
#include "agents/AgentSetup.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace tavorn::AgentSetup {

namespace {

QUrl httpsAddress(QLatin1StringView host, const QString &path)
{
    QUrl url;
    url.setScheme(u"https"_s);
    url.setHost(host);
    url.setPath(path);
    return url;
}

} // namespace

QString privateLink(const AgentEndpoint &endpoint)
{
    // The token can follow "?key=" directly because the address was checked to have no query of
    // its own.
    return endpoint.url() + u"?key="_s + endpoint.token();
}

QString claudeCommand(const AgentEndpoint &endpoint)
{
    // The semicolon runs the add whether or not the remove succeeded, so a first registration,
    // with nothing to remove, goes through too; the redirection hides the remove's messages.
    return u"claude mcp remove --scope user tavorn >/dev/null 2>&1; "
           "claude mcp add --scope user --transport http tavorn "_s
        + endpoint.url() + u" --header \"Authorization: Bearer "_s + endpoint.token() + u"\""_s;
}

QString json(const AgentEndpoint &endpoint)
{
    return u"{\"mcpServers\": {\"tavorn\": {\"type\": \"http\", \"url\": \""_s + endpoint.url()
        + u"\", \"headers\": {\"Authorization\": \"Bearer "_s + endpoint.token() + u"\"}}}}"_s;
}

std::optional<QUrl> cursorInstallURL(const AgentEndpoint &endpoint)
{
    const QString configuration = u"{\"url\":\""_s + endpoint.url() + u"\",\"headers\":{\"Authorization\":\"Bearer "_s
        + endpoint.token() + u"\"}}"_s;
    QUrl url(u"cursor://"_s + cursorDeepLinkHost + u"/mcp/install"_s, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    QUrlQuery query;
    query.addQueryItem(u"name"_s, u"tavorn"_s);
    query.addQueryItem(u"config"_s, QString::fromLatin1(configuration.toUtf8().toBase64()));
    url.setQuery(query);
    return url;
}

const QUrl &claudeConnectors()
{
    static const QUrl url = httpsAddress(claudeWebHost, u"/settings/connectors"_s);
    return url;
}

std::optional<QUrl> claudeChat(const QString &prompt)
{
    QUrl url = httpsAddress(claudeWebHost, u"/new"_s);
    if (!url.isValid())
        return std::nullopt;
    // The prompt is encoded first so that its own & or # stays part of q: "a&b" becomes "q=a%26b".
    url.setQuery(u"q="_s + QString::fromLatin1(QUrl::toPercentEncoding(prompt)), QUrl::StrictMode);
    return url;
}

QUrl claudeCodeInstallGuide()
{
    return httpsAddress(claudeCodeDocsHost, u"/docs/en/setup"_s);
}

} // namespace tavorn::AgentSetup
