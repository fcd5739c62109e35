/*
 * Sends requests to the endpoint and blocks the caller in a nested event loop until the answer
 * arrives or 15 seconds pass. A tool call is wrapped as a JSON-RPC message by rpc(), posted by
 * send(), and its result object is unwrapped for the static readers. The backend is held by
 * reference and must outlive the caller object.
 */
#pragma once

// JSON-RPC over HTTP against the local backend's MCP endpoint, as an MCP
// client speaks it: an access token and nothing else.

#include "DevBackend.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace tavorn::devbackend::test {

using namespace Qt::StringLiterals;

struct McpAnswer
{
    int status = 0; // 0: no HTTP answer
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    // Empty when the body is not a JSON object, for example an event stream.
    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

class McpCall
{
public:
    McpCall(DevBackend &backend, QString token) : m_backend(backend), m_token(std::move(token)) { }

    enum class Via { Header, Key, Nothing };

    McpAnswer send(const QByteArray &method, const QByteArray &body, Via via = Via::Header, const QString &token = {})
    {
        // An empty token means the stored one; to send none, use Via::Nothing.
        const QString used = token.isEmpty() ? m_token : token;
        QString address = m_backend.baseUrl().toString() + u"/functions/v1/mcp"_s;
        // Encoding keeps the token one query value: "a+b&c" becomes "a%2Bb%26c".
        if (via == Via::Key)
            address += u"?key="_s + QString::fromLatin1(QUrl::toPercentEncoding(used));
        QNetworkRequest request{QUrl(address)};
        if (via == Via::Header)
            request.setRawHeader("Authorization", "Bearer " + used.toUtf8());
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Accept", "application/json, text/event-stream");
        QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        // A finished signal already emitted would not end the loop, so it is entered only while
        // the reply is pending.
        if (!reply->isFinished())
            loop.exec();
        McpAnswer answer;
        // Without a status the attribute is invalid and converts to 0.
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        answer.headers = reply->rawHeaderPairs();
        // Stops a request that timed out; the body is read first because aborting closes the
        // reply.
        reply->abort();
        reply->deleteLater();
        return answer;
    }

    McpAnswer rpc(const QString &method, const QJsonObject &params = {}, Via via = Via::Header,
                  const QString &token = {})
    {
        // Ids count up from 1 for each McpCall.
        const QJsonObject message{{"jsonrpc", "2.0"}, {"id", ++m_id}, {"method", method}, {"params", params}};
        return send("POST", QJsonDocument(message).toJson(QJsonDocument::Compact), via, token);
    }

    // tools/call's result: {"content": […], "structuredContent": {…}, "isError": …}.
    QJsonObject tool(const QString &name, const QJsonObject &arguments, const QString &token = {})
    {
        // A JSON-RPC error carries no result, so this gives an empty object, for which failed() is
        // false.
        return rpc(u"tools/call"_s, QJsonObject{{"name", name}, {"arguments", arguments}}, Via::Header, token)
            .object()
            .value(u"result"_s)
            .toObject();
    }

    static bool failed(const QJsonObject &result) { return result.value(u"isError"_s).toBool(); }
    static QString text(const QJsonObject &result)
    {
        // With no content the chain yields an empty string.
        return result.value(u"content"_s).toArray().first().toObject().value(u"text"_s).toString();
    }
    static QJsonObject data(const QJsonObject &result) { return result.value(u"structuredContent"_s).toObject(); }

private:
    DevBackend &m_backend;
    QString m_token;
    QNetworkAccessManager m_network;
    int m_id = 0;
};

} // namespace tavorn::devbackend::test
