#pragma once

#include "HttpExchange.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tavorn::devbackend {

// Which requests a fault or a hold applies to, written as
//   "/auth/v1/token"                        one path, any method
//   "POST /rest/v1/rpc/sync_page"           one method and path
//   "/rest/v1/*"                            every path under a prefix
//   "/auth/v1/token?grant_type=refresh_token" with query items that must be present
struct RequestPattern
{
    QString method; // empty: any
    QString path;
    bool prefix = false;
    QList<QueryItem> query;

    static RequestPattern parse(const QString &text);
    bool matches(const HttpRequest &request) const;
};

// What happens to a request instead of its normal answer.
struct Fault
{
    enum class Action {
        Respond, // answer with `response`
        Hang, // never answer; the connection stays open until the client gives up
        Drop, // close the connection without an answer
    };
    RequestPattern pattern;
    Action action = Action::Respond;
    HttpResponse response;
    int remaining = 1; // -1: always
};

// Scripted faults, consulted before each request is handled. The first rule
// that matches and has uses left applies, and one use is spent.
class FaultScript final
{
public:
    // A status with a body (JSON object or raw bytes), once, n times or always.
    void failNext(const QString &pattern, int status, const QJsonObject &body = {});
    void failNext(const QString &pattern, int status, const QByteArray &body, const QByteArray &contentType);
    void failTimes(const QString &pattern, int times, int status, const QJsonObject &body = {});
    void failAlways(const QString &pattern, int status, const QJsonObject &body = {});
    // 429 with "Retry-After".
    void rateLimitNext(const QString &pattern, int retryAfterSeconds = 1);
    void hangNext(const QString &pattern);
    void hangAlways(const QString &pattern);
    void dropNext(const QString &pattern);
    void dropAlways(const QString &pattern);

    void add(Fault fault);
    void clear();
    bool isEmpty() const { return m_faults.isEmpty(); }

    // The fault for this request, spending one use, or nothing.
    std::optional<Fault> take(const HttpRequest &request);

private:
    QList<Fault> m_faults;
};

} // namespace tavorn::devbackend
