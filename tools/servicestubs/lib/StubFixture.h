#pragma once

#include "HttpExchange.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tavorn::servicestubs {

using devbackend::HttpRequest;
using devbackend::HttpResponse;

// Small pieces the fixture-driven stand-ins share.
namespace StubFixture {

// {"status": 403, "body": {…} or […], "headers": {"name": "value"}}: the
// answer a fixture forces for one path (status 200 and no body by default).
HttpResponse answerFrom(const QJsonObject &spec);

// The token of "Authorization: Bearer <token>", or a null string.
QString bearer(const HttpRequest &request);

// The answer the fixture's "answers" object forces for the request's path,
// or nothing.
std::optional<HttpResponse> forced(const QJsonObject &fixture, const HttpRequest &request);

} // namespace StubFixture

} // namespace tavorn::servicestubs
