#pragma once

#include "backend/AccessToken.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;

// The backend's MCP endpoint and the access tokens AI tools use on it.
// Owned by AppState and reached as `state.mcp()`.
class MCPAccess final
{
public:
    explicit MCPAccess(AppState &state);

    // Absent when the configuration lacks the backend.
    std::optional<QString> mcpURL() const;
    QCoro::Task<QList<AccessToken>> accessTokens();
    QCoro::Task<NewAccessToken> createAccessToken(QString name, bool writable);
    QCoro::Task<void> revokeAccessToken(QUuid tokenID);

private:
    AppState &m_state;
};

} // namespace tavorn
