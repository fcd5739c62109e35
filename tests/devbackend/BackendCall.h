#pragma once

// Plain HTTP calls against a DevBackend, for the backend's own tests. Each
// call runs an event loop until the answer arrives or the time runs out.

#include "DevBackend.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>

#include <memory>
#include <utility>

namespace tavorn::devbackend::test {

using namespace Qt::StringLiterals;

// A backend listening on a free port, with password hashing kept quick;
// null when it cannot listen.
inline std::unique_ptr<DevBackend> startedBackend()
{
    auto backend = std::make_unique<DevBackend>();
    backend->setPasswordIterations(1000);
    if (!backend->start())
        return nullptr;
    return backend;
}

// A fresh row id as the backend writes it.
inline QString newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

struct Answer
{
    int status = 0; // 0: no HTTP answer
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    bool timedOut = false;

    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
    QJsonArray array() const { return QJsonDocument::fromJson(body).array(); }
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

// What a page synced by a test holds; an empty content is "# " and the title.
struct PageFields
{
    QString title = u"Plan"_s;
    QString content;
    QString kind = u"spec"_s;
    QString status = u"concept"_s;
    QJsonValue base = QJsonValue::Null;
};

// The parameters of sync_page for the page `id` of `product`.
inline QJsonObject syncPageParams(const QString &id, const QString &product, const PageFields &fields = {})
{
    return QJsonObject{{"p_id", id},
                       {"p_product_id", product},
                       {"p_parent_id", QJsonValue::Null},
                       {"p_title", fields.title},
                       {"p_content", fields.content.isEmpty() ? u"# "_s + fields.title : fields.content},
                       {"p_kind", fields.kind},
                       {"p_status", fields.status},
                       {"p_area", QJsonValue::Null},
                       {"p_related", QJsonArray()},
                       {"p_position", 1.0},
                       {"p_edited_at", "2026-03-01T09:30:05.250Z"},
                       {"p_base_edited_at", fields.base}};
}

class BackendCall
{
public:
    explicit BackendCall(DevBackend &backend) : m_backend(backend) { }

    // `pathAndQuery` is appended to the base address as written (already
    // percent-encoded). The bearer is the public key unless a token is given.
    Answer send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {},
                QList<std::pair<QByteArray, QByteArray>> headers = {}, const QString &token = {}, int timeoutMs = 10000)
    {
        return wait(start(method, pathAndQuery, body, std::move(headers), token, timeoutMs), timeoutMs);
    }

    // Sends without waiting; the reply belongs to this caller's network manager.
    QNetworkReply *start(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {},
                         QList<std::pair<QByteArray, QByteArray>> headers = {}, const QString &token = {},
                         int timeoutMs = 10000)
    {
        QNetworkRequest request(QUrl(m_backend.baseUrl().toString() + pathAndQuery, QUrl::StrictMode));
        request.setRawHeader("apikey", m_backend.anonKey().toUtf8());
        request.setRawHeader("Authorization", "Bearer " + (token.isEmpty() ? m_backend.anonKey() : token).toUtf8());
        request.setRawHeader("Content-Type", "application/json");
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(timeoutMs);
        return m_network.sendCustomRequest(request, method, body);
    }

    static Answer wait(QNetworkReply *reply, int timeoutMs = 10000)
    {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs + 2000, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        Answer answer;
        answer.timedOut = !reply->isFinished();
        if (answer.timedOut)
            reply->abort();
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.error = reply->error();
        if (reply->isOpen())
            answer.body = reply->readAll();
        answer.headers = reply->rawHeaderPairs();
        reply->deleteLater();
        return answer;
    }

    Answer post(const QString &path, const QJsonObject &body, const QString &token = {},
                QList<std::pair<QByteArray, QByteArray>> headers = {})
    {
        return send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), std::move(headers), token);
    }
    Answer get(const QString &path, const QString &token = {}, QList<std::pair<QByteArray, QByteArray>> headers = {})
    {
        return send("GET", path, {}, std::move(headers), token);
    }

    // sync_page as the app calls it: one row back as an object.
    Answer syncPage(const QJsonObject &params, const QString &token)
    {
        return post(u"/rest/v1/rpc/sync_page"_s, params, token, {{"Accept", "application/vnd.pgrst.object+json"}});
    }

    // Signs up a new account and answers its access token.
    QString signUp(const QString &email, const QString &password = u"contraseña-larga"_s)
    {
        return post(u"/auth/v1/signup"_s, QJsonObject{{"email", email}, {"password", password}})
            .object()
            .value(u"access_token"_s)
            .toString();
    }

    QString workspaceOf(const QString &token)
    {
        return get(u"/rest/v1/workspaces?select=id"_s, token).array().first().toObject().value("id").toString();
    }

    // Inserts a product and answers its id.
    QString createProduct(const QString &token, const QString &slug)
    {
        const QJsonObject row{{"workspace_id", workspaceOf(token)}, {"name", slug}, {"slug", slug}, {"icon", "🚀"}};
        return post(u"/rest/v1/products?select=id"_s, row, token,
                    {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}})
            .object()
            .value(u"id"_s)
            .toString();
    }

private:
    DevBackend &m_backend;
    QNetworkAccessManager m_network;
};

// A backend of its own for each test, and calls against it: a test class
// derives from it after QObject, starts it in init() and stops it in
// cleanup(). Tests of what one user may do to another's rows sign up Ana and
// Luis (their sessions in m_ana and m_luis).
class PerTestBackend
{
protected:
    std::unique_ptr<DevBackend> m_backend;
    std::unique_ptr<BackendCall> m_call;
    QString m_ana;
    QString m_luis;

    // False when the backend cannot listen.
    bool startBackend()
    {
        m_backend = startedBackend();
        if (!m_backend)
            return false;
        m_call = std::make_unique<BackendCall>(*m_backend);
        return true;
    }
    // False when a sign-up fails.
    bool signUpAnaAndLuis()
    {
        m_ana = m_call->signUp(u"ana@example.com"_s);
        m_luis = m_call->signUp(u"luis@example.com"_s);
        return !m_ana.isEmpty() && !m_luis.isEmpty();
    }
    void stopBackend()
    {
        m_call.reset();
        m_backend.reset();
    }

    Answer syncPage(const QJsonObject &params, const QString &token) { return m_call->syncPage(params, token); }
};

} // namespace tavorn::devbackend::test
