#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace tavorn::servicestubs {

// One request as the stand-in saw it. Header values that carry secrets
// (authorization, API keys, cookies, tokens) read "***" ("Bearer ***" for a
// bearer token).
struct StubRequest
{
    QString service; // "anthropic", or empty for a path no service owns
    QString method;
    QString path; // inside the service: "/v1/messages"
    QString query; // as received
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;
    int status = 0;

    QByteArray header(const QByteArray &lowerName) const;
    QJsonObject bodyJson() const; // empty when the body is no JSON object
    // Without the body and with the query's secrets masked, for the
    // program's log file.
    QJsonObject toJson() const;
};

class StubRequestLog final
{
public:
    void append(StubRequest request) { m_entries.append(std::move(request)); }
    const QList<StubRequest> &entries() const { return m_entries; }
    void clear() { m_entries.clear(); }
    // The requests of one service with this method and path.
    QList<StubRequest> matching(const QString &service, const QString &method, const QString &path) const;

    // What is kept of a header's value: secrets become "***".
    static QByteArray loggedValue(const QByteArray &lowerName, const QByteArray &value);
    // A query with the values of parameters named as secrets ("key",
    // "access_token", "code"…) read "***", for the program's log file.
    static QString loggedQuery(const QString &query);

private:
    QList<StubRequest> m_entries;
};

} // namespace tavorn::servicestubs
