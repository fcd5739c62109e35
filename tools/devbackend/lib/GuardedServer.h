#pragma once

#include <QTcpServer>

namespace tavorn::devbackend {

// Limits every connection to the backend: a request larger than
// `maxRequestBytes` is answered 413 and the connection closed before the
// body is read whole, and a connection with no traffic either way for
// `idleTimeout` is closed, so no client can hold memory or a socket for
// nothing. The HTTP server reads from the sockets it hands out.
class GuardedServer final : public QTcpServer
{
    Q_OBJECT
public:
    struct Limits
    {
        qint64 maxRequestBytes = 16 * 1024 * 1024;
        int idleTimeoutMs = 120'000;
    };

    GuardedServer(Limits limits, QObject *parent);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    Limits m_limits;
};

} // namespace tavorn::devbackend
