#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tavorn::devbackend {

// One request as the backend saw it: no headers, no body values, and the
// values of secret query items (tokens, codes) replaced by "***".
struct LoggedRequest
{
    QString method;
    QString path;
    QString query; // decoded "name=value&…"
    QString bearer; // "none", "anon", "user", "expired", "invalid", or "access" (an MCP access token)
    QString userID; // for "user"
    int status = 0; // 0 while unanswered, or when hung or dropped
    QString outcome; // "answered", "fault", "held", "hung", "dropped"
    // The keys of a table row sent under rest/v1 (insert, update), sorted, a
    // null one as "<key>=null"; never their values.
    QStringList columns = {};
};

class RequestLog final
{
public:
    qsizetype append(LoggedRequest entry); // its number, for setAnswer()
    void setAnswer(qsizetype number, int status, const QString &outcome);
    const QList<LoggedRequest> &entries() const { return m_entries; }
    void clear();
    // Keeps only the newest `capacity` entries (a long-running program);
    // 0 keeps all.
    void setCapacity(qsizetype capacity) { m_capacity = capacity; }

    // Requests with this method ("" for any) and path whose query contains
    // `queryPart` ("grant_type=refresh_token").
    qsizetype count(const QString &method, const QString &path, const QString &queryPart = {}) const;

private:
    QList<LoggedRequest> m_entries;
    qsizetype m_dropped = 0; // entries removed from the front
    qsizetype m_capacity = 0;
};

} // namespace tavorn::devbackend
