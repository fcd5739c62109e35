#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavorn {

// A refusal by the backend, or one built by the client or its callers with a
// status of their choosing (0 for "needs a connection"). Transport failures
// are NetworkError, never this.
class SupabaseError : public Error
{
public:
    enum class Case { http, notConfigured, notSignedIn };

    static SupabaseError http(int status, std::optional<QString> code, QString message);
    static SupabaseError notConfigured();
    static SupabaseError notSignedIn();

    // Reads a refusal's body: the message is the first present of "msg",
    // "message", "error_description", "error" when that one is text (a
    // first present key of another type gives no message), else
    // "Error del servidor (<status>)."; the code is "error_code" when text,
    // else "code" when text.
    static SupabaseError fromAnswer(int status, const QByteArray &body);

    Case kind() const { return m_case; }
    int status() const { return m_status; }
    const std::optional<QString> &code() const { return m_code; }
    // The code of a row-service refusal, such as "23505" for a unique key.
    const std::optional<QString> &postgresCode() const { return m_code; }

    bool isHttp(int status) const { return m_case == Case::http && m_status == status; }

private:
    SupabaseError(Case kind, int status, std::optional<QString> code, QString message);

    Case m_case;
    int m_status;
    std::optional<QString> m_code;
};

} // namespace tavorn
