#pragma once

#include "HttpExchange.h"

#include <QAbstractHttpServer>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>

#include <functional>
#include <memory>

namespace tavorn::devbackend {

// The answer still owed to one request. It may be kept and sent later; when
// the client has hung up meanwhile, sending does nothing.
class PendingReply final
{
public:
    PendingReply(std::unique_ptr<QHttpServerResponder> responder, QTcpSocket *socket);
    PendingReply(PendingReply &&) noexcept = default;
    PendingReply &operator=(PendingReply &&) noexcept = default;

    void send(const HttpResponse &response);
    // Closes the connection without an answer.
    void drop();
    bool isConnected() const;

private:
    std::unique_ptr<QHttpServerResponder> m_responder;
    QPointer<QTcpSocket> m_socket;
};

// The HTTP side: every request, whatever its path, becomes an HttpRequest
// handed to one function with the reply it owes.
class HttpFrontend final : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Dispatch = std::function<void(HttpRequest, PendingReply)>;
    explicit HttpFrontend(Dispatch dispatch, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override { }

private:
    Dispatch m_dispatch;
};

} // namespace tavorn::devbackend
