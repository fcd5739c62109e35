#pragma once

#include "HttpExchange.h"

#include <QJsonValue>

#include <exception>

namespace tavorn::devbackend {

// Thrown inside a service to answer the request with an error at once.
struct ApiFailure : std::exception
{
    explicit ApiFailure(HttpResponse r) : response(std::move(r)) { }
    const char *what() const noexcept override { return "api failure"; }
    HttpResponse response;
};

// {"code":"23505","details":…,"hint":null,"message":…}, as the row service writes it.
HttpResponse postgrestError(int status, const QString &code, const QString &message,
                            const QJsonValue &details = QJsonValue::Null);

// {"code":400,"error_code":"invalid_credentials","msg":…}, as the auth service writes it.
HttpResponse authError(int status, const QString &errorCode, const QString &message);

// {"statusCode":"409","error":"Duplicate","message":…}, as the storage writes it.
HttpResponse storageError(int status, const QString &error, const QString &message);

} // namespace tavorn::devbackend
