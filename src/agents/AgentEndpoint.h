#pragma once

#include <QString>

#include <optional>

namespace tavorn {

// The MCP endpoint's address and one access token, checked so that both can
// stand bare in a shell line, a JSON text and a URL query: the address is an
// https URL (plain http only to this machine, in a test build) without
// user, query or fragment and of letters, digits and "._~:/%-" only; the
// token is one or more of letters, digits and "._~-". Nothing else makes an
// endpoint, so no connection text is ever built from other input.
class AgentEndpoint
{
public:
    [[nodiscard]] static std::optional<AgentEndpoint> checked(const QString &url, const QString &token,
                                                              bool allowLoopbackHttp);

    static bool isSafeURL(const QString &url, bool allowLoopbackHttp);
    static bool isSafeToken(const QString &token);

    const QString &url() const { return m_url; }
    const QString &token() const { return m_token; }

private:
    AgentEndpoint(QString url, QString token) : m_url(std::move(url)), m_token(std::move(token)) { }

    QString m_url;
    QString m_token;
};

} // namespace tavorn
