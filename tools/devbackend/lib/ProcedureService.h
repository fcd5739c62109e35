#pragma once

#include "Database.h"
#include "HttpExchange.h"
#include "RowStore.h"

#include <QJsonObject>

#include <optional>

namespace tavorn::devbackend {

// rest/v1/rpc/<function>: sync_page and create_access_token.
class ProcedureService final
{
public:
    ProcedureService(Database &db, RowStore &rows, ServerClock &clock) : m_db(db), m_rows(rows), m_clock(clock) {}

    HttpResponse handle(const HttpRequest &request, const QString &function, const std::optional<QString> &user);

private:
    HttpResponse syncPage(const HttpRequest &request, const QJsonObject &params, const QString &user);
    HttpResponse createAccessToken(const HttpRequest &request, const QJsonObject &params, const QString &user);
    QString uniqueSlug(const QString &productID, const QString &pageID, const QString &title);

    Database &m_db;
    RowStore &m_rows;
    ServerClock &m_clock;
};

} // namespace tavorn::devbackend
