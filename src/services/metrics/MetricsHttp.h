#pragma once

#include "platform/HttpClient.h"
#include "services/metrics/MetricsEndpoints.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace tavorn::MetricsHttp {

// The HttpClient of one metrics read: the endpoints' time limit without
// progress ends a request, answers are small, and no redirect is ever
// followed, so the key goes to the address it was meant for and nowhere
// else (a redirect is answered as the service's error).
std::shared_ptr<HttpClient> make(const MetricsEndpoints &endpoints);

// The one authorised JSON request of every metrics client: the key as a
// bearer token, "Accept: application/json", and with a body its
// "Content-Type". Gives the parsed JSON of a 2xx answer (an object, a list
// or a plain value); a body that is not JSON throws Json::DecodeError. 401
// and 403, 404 and any other status throw a MetricsError naming `service`;
// a request without an answer throws the transport's error unchanged.
QCoro::Task<QJsonValue> request(std::shared_ptr<HttpClient> http, QUrl url, QString key, QByteArray method,
                                std::optional<QByteArray> body, QString service);

// The MetricsError of a status outside 200 to 299; nothing for one inside.
void checkStatus(int status, const QString &service);

} // namespace tavorn::MetricsHttp
