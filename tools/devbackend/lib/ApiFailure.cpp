/*
 * Builds the JSON error answers of three services, each with its own field names. The status of
 * 409 goes into the storage body as the string "409" and into the auth body as a number; the row
 * body leaves it out.
 */
#include "ApiFailure.h"

namespace tavorn::devbackend {

HttpResponse postgrestError(int status, const QString &code, const QString &message, const QJsonValue &details)
{
    return HttpResponse::json(
        status, QJsonObject{{"code", code}, {"details", details}, {"hint", QJsonValue::Null}, {"message", message}});
}

HttpResponse authError(int status, const QString &errorCode, const QString &message)
{
    return HttpResponse::json(status, QJsonObject{{"code", status}, {"error_code", errorCode}, {"msg", message}});
}

HttpResponse storageError(int status, const QString &error, const QString &message)
{
    return HttpResponse::json(
        status, QJsonObject{{"statusCode", QString::number(status)}, {"error", error}, {"message", message}});
}

} // namespace tavorn::devbackend
