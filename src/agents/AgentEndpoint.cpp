/*
 * Tests an MCP address and a token and builds an endpoint when both pass. A failed test gives an
 * empty optional that does not tell which of the two was unfit.
 */
#include "agents/AgentEndpoint.h"

#include "platform/HttpAddress.h"

#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tavorn {

std::optional<AgentEndpoint> AgentEndpoint::checked(const QString &url, const QString &token, bool allowLoopbackHttp)
{
    if (!isSafeURL(url, allowLoopbackHttp) || !isSafeToken(token))
        return std::nullopt;
    return AgentEndpoint(url, token);
}

bool AgentEndpoint::isSafeURL(const QString &url, bool allowLoopbackHttp)
{
    static const QRegularExpression characters(u"^[A-Za-z0-9._~:/%-]+$"_s);
    if (!characters.match(url).hasMatch())
        return false;
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.userInfo().isEmpty() && !parsed.hasQuery() && !parsed.hasFragment()
        && HttpAddress::isSecure(parsed, allowLoopbackHttp);
}

bool AgentEndpoint::isSafeToken(const QString &token)
{
    static const QRegularExpression characters(u"^[A-Za-z0-9._~-]+$"_s);
    return characters.match(token).hasMatch();
}

} // namespace tavorn
