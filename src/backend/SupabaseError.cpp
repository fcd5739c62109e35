/*
 * Builds backend refusals through factories that all end in the private constructor. Only http
 * errors carry a real status; the two fixed cases store 0 and no code, so isHttp() is false for
 * them whatever status is asked.
 */
#include "backend/SupabaseError.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace tavorn {

SupabaseError::SupabaseError(Case kind, int status, std::optional<QString> code, QString message)
    : Error(std::move(message)), m_case(kind), m_status(status), m_code(std::move(code))
{ }

SupabaseError SupabaseError::http(int status, std::optional<QString> code, QString message)
{
    return SupabaseError(Case::http, status, std::move(code), std::move(message));
}

SupabaseError SupabaseError::notConfigured()
{
    return SupabaseError(Case::notConfigured, 0, std::nullopt, u"Falta configurar Supabase en la app."_s);
}

SupabaseError SupabaseError::notSignedIn()
{
    return SupabaseError(Case::notSignedIn, 0, std::nullopt, u"Tu sesión ha caducado. Vuelve a entrar."_s);
}

SupabaseError SupabaseError::fromAnswer(int status, const QByteArray &body)
{
    // A body that is not a JSON object, such as an HTML page, becomes an empty object, so the
    // error keeps only the status.
    const QJsonObject object = QJsonDocument::fromJson(body).object();

    std::optional<QString> message;
    for (const auto key : {u"msg", u"message", u"error_description", u"error"}) {
        const auto it = object.constFind(QStringView(key));
        if (it == object.constEnd())
            continue;
        if (it->isString())
            message = it->toString();
        // Stops even when the value is not text: {"msg":5,"message":"x"} with status 422 gives
        // "Error del servidor (422).", not "x".
        break;
    }

    std::optional<QString> code;
    if (const QJsonValue errorCode = object.value(u"error_code"); errorCode.isString())
        code = errorCode.toString();
    else if (const QJsonValue plainCode = object.value(u"code"); plainCode.isString())
        code = plainCode.toString();

    return http(status, std::move(code), message.value_or(u"Error del servidor (%1)."_s.arg(status)));
}

} // namespace tavorn
