/*
 * Copies each incoming HTTP request into an HttpRequest and passes it to the dispatch function
 * with a PendingReply that owns the responder. The reply can be answered at once or kept; it is
 * spent by the first send() or drop(), and it watches its socket so that a late answer to a closed
 * connection goes nowhere.
 */
#include "HttpFrontend.h"

#include <QHttpServerRequest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

namespace {

QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return u"GET"_s;
    case QHttpServerRequest::Method::Put:
        return u"PUT"_s;
    case QHttpServerRequest::Method::Delete:
        return u"DELETE"_s;
    case QHttpServerRequest::Method::Post:
        return u"POST"_s;
    case QHttpServerRequest::Method::Head:
        return u"HEAD"_s;
    case QHttpServerRequest::Method::Options:
        return u"OPTIONS"_s;
    case QHttpServerRequest::Method::Patch:
        return u"PATCH"_s;
    default:
        return u"UNKNOWN"_s;
    }
}

} // namespace

PendingReply::PendingReply(std::unique_ptr<QHttpServerResponder> responder, QTcpSocket *socket)
    : m_responder(std::move(responder)), m_socket(socket)
{ }

// The responder is null once the reply is spent or moved from, and the QPointer is null once the
// socket is deleted, so both are tested before the socket's state.
bool PendingReply::isConnected() const
{
    return m_responder && m_socket && m_socket->isOpen() && m_socket->state() == QAbstractSocket::ConnectedState;
}

void PendingReply::send(const HttpResponse &response)
{
    if (!isConnected()) {
        m_responder.reset();
        return;
    }
    m_responder->writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    for (const auto &[name, value] : response.headers)
        m_responder->writeHeader(name, value);
    // Added here from the body's real size, so a response must not bring a Content-Length of its
    // own.
    m_responder->writeHeader("Content-Length", QByteArray::number(response.body.size()));
    m_responder->writeBody(response.body);
    m_responder.reset();
}

void PendingReply::drop()
{
    m_responder.reset();
    // Aborting waits for the event loop because drop() may run inside handleRequest(), while the
    // server is still using the socket. With the socket as context, the call is cancelled if the
    // socket is deleted first.
    if (QTcpSocket *socket = m_socket.data())
        QTimer::singleShot(0, socket, [socket] { socket->abort(); });
}

HttpFrontend::HttpFrontend(Dispatch dispatch, QObject *parent)
    : QAbstractHttpServer(parent), m_dispatch(std::move(dispatch))
{ }

bool HttpFrontend::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    HttpRequest copy;
    copy.method = methodName(request.method());
    const QUrl url = request.url();
    copy.path = url.path(QUrl::FullyDecoded);
    copy.rawQuery = url.query(QUrl::FullyEncoded).toLatin1();
    copy.query = parseQuery(copy.rawQuery);
    // Names are lowered because HttpRequest::header() looks them up that way. When a header is
    // repeated, the last value wins.
    for (const auto &[name, value] : request.headers())
        copy.headers.insert(name.toLower(), value);
    copy.body = request.body();
    copy.peer = socket->peerAddress().toString();
    m_dispatch(std::move(copy),
               PendingReply(std::make_unique<QHttpServerResponder>(makeResponder(request, socket)), socket));
    // True claims the request even though its answer may still be pending; false would send it to
    // missingHandler().
    return true;
}

} // namespace tavorn::devbackend
