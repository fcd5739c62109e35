/*
 * Sends one authorised request and turns the answer into a JSON value or an exception. make builds
 * the client with its limits, and request sends through it, passes the status to checkStatus and
 * only then parses the body.
 */
#include "services/metrics/MetricsHttp.h"

#include "platform/Json.h"
#include "services/metrics/MetricsError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace tavorn::MetricsHttp {

namespace {

// 32 MiB, that is 33,554,432 bytes.
constexpr qint64 maxAnswerBytes = 32LL * 1024 * 1024;

// Any JSON value, a plain number or text included: read as the one item of
// a list.
QJsonValue parseValue(const QByteArray &body)
{
    QJsonParseError error;
    // The brackets let a bare 12 parse as [12]. The size test then refuses an empty body, which
    // becomes an empty list, and a body such as 1,2, which becomes two items.
    const QJsonDocument document = QJsonDocument::fromJson('[' + body + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        throw Json::DecodeError(u"JSON mal formado (%1)"_s.arg(error.errorString()));
    return document.array().first();
}

} // namespace

std::shared_ptr<HttpClient> make(const MetricsEndpoints &endpoints)
{
    HttpRules rules{.allowLoopbackHttp = endpoints.allowLoopbackHttp,
                    .redirects = HttpRules::Redirects::none,
                    .idleTimeout = endpoints.requestTimeLimit,
                    .maxBytes = maxAnswerBytes};
    // Deleted later: the last copy may go while its reply's signal runs.
    return std::shared_ptr<HttpClient>(new HttpClient(rules), [](HttpClient *http) { http->deleteLater(); });
}

// The specific statuses come before the general message, which carries the number. With redirects
// off, a 302 ends in that last one.
void checkStatus(int status, const QString &service)
{
    if (status >= 200 && status <= 299)
        return;
    if (status == 401 || status == 403)
        throw MetricsError(service + u" no acepta la clave o le falta permiso de lectura."_s);
    if (status == 404)
        throw MetricsError(service + u" no encuentra ese proyecto."_s);
    throw MetricsError(service + u" ha respondido con un error (%1)."_s.arg(status));
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle once it is suspended.
QCoro::Task<QJsonValue> request(std::shared_ptr<HttpClient> http, QUrl url, QString key, QByteArray method,
                                std::optional<QByteArray> body, QString service)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(60'000);
    request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    request.setRawHeader("Accept", "application/json");
    if (body)
        request.setRawHeader("Content-Type", "application/json");
    const HttpAnswer answer = co_await http->send(std::move(request), method, body.value_or(QByteArray()));
    // Checked before parsing, since the body of an error answer need not be JSON and would hide
    // the real reason behind a DecodeError.
    checkStatus(answer.status, service);
    co_return parseValue(answer.body);
}

} // namespace tavorn::MetricsHttp
