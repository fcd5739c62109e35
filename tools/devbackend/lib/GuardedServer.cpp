#include "GuardedServer.h"

#include <QTcpSocket>
#include <QTimer>

namespace tavorn::devbackend {

GuardedServer::GuardedServer(Limits limits, QObject *parent) : QTcpServer(parent), m_limits(limits)
{ }

void GuardedServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // An answer goes out in several writes (status, headers, body): without
    // this, Nagle's algorithm holds the last one until the client's delayed
    // acknowledgement, about 40 ms a request.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(m_limits.idleTimeoutMs);
    connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
    idle->start();

    // Bytes received since the last answer went out: the size of the request
    // being read. Connected before the HTTP server's own handler, so this
    // runs first on every read.
    auto received = std::make_shared<qint64>(0);
    const qint64 maxBytes = m_limits.maxRequestBytes;
    connect(socket, &QTcpSocket::readyRead, socket, [socket, idle, received, maxBytes] {
        idle->start();
        *received += socket->bytesAvailable();
        if (*received <= maxBytes)
            return;
        disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        socket->readAll();
        const QByteArray body = R"({"code":"413","message":"Request body too large"})";
        socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nConnection: close\r\n"
                      "Content-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    });
    connect(socket, &QTcpSocket::bytesWritten, socket, [idle, received] {
        idle->start();
        *received = 0;
    });
    addPendingConnection(socket); // QTcpServer signals the new connection
}

} // namespace tavorn::devbackend
