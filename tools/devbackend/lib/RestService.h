#pragma once

#include "HttpExchange.h"
#include "RowStore.h"

#include <QJsonArray>

#include <optional>

namespace tavorn::devbackend {

// rest/v1/<table>: GET, POST, PATCH and DELETE with the Prefer and Accept
// headers the app sends.
class RestService final
{
public:
    RestService(Database &db, RowStore &rows) : m_db(db), m_rows(rows) { }

    HttpResponse handle(const HttpRequest &request, const QString &tableName, const std::optional<QString> &user);

    // At most this many rows per read, like a server-side row cap.
    void setMaxRows(std::optional<int> maxRows) { m_maxRows = maxRows; }

    // Answers `rows` as an array, or as one object when the request asked
    // for one (406 unless exactly one row).
    static HttpResponse rowsAnswer(const HttpRequest &request, int status, const QJsonArray &rows);
    static bool wantsObject(const HttpRequest &request);

private:
    HttpResponse get(const HttpRequest &request, const Table &table, const std::optional<QString> &user);
    HttpResponse post(const HttpRequest &request, const Table &table, const std::optional<QString> &user);
    HttpResponse patch(const HttpRequest &request, const Table &table, const std::optional<QString> &user);
    HttpResponse remove(const HttpRequest &request, const Table &table, const std::optional<QString> &user);

    Database &m_db;
    RowStore &m_rows;
    std::optional<int> m_maxRows;
};

} // namespace tavorn::devbackend
