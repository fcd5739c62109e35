#pragma once

#include "Database.h"
#include "HttpExchange.h"
#include "RowStore.h"

#include <QHash>
#include <QJsonObject>

#include <optional>

namespace tavorn::devbackend {

// Who writes a page through writePage(): the user's own sync, or an AI
// agent on the MCP endpoint, whose name marks the page and whose every
// write first keeps the text it replaces.
struct PageAuthor
{
    std::optional<QString> agent;
};

// rest/v1/rpc/<function>: sync_page and create_access_token.
class ProcedureService final
{
public:
    ProcedureService(Database &db, RowStore &rows, ServerClock &clock) : m_db(db), m_rows(rows), m_clock(clock) { }

    HttpResponse handle(const HttpRequest &request, const QString &function, const std::optional<QString> &user);

    // sync_page's write, with its parameters ("p_id", "p_title", …): the
    // stored row as its answer, or the error sync_page gives.
    HttpResponse writePage(const QJsonObject &params, const QString &user, const PageAuthor &author);

    // Scripting of sync_page for tests: refuse one page with `status` until
    // cleared, or store (and answer) one page's next write with `values`
    // laid over what was sent, as a server that merged another edit would.
    void failPage(const QString &pageID, int status) { m_failingPages.insert(pageID.toLower(), status); }
    void rewriteNextWrite(const QString &pageID, const QJsonObject &values)
    {
        m_rewrites.insert(pageID.toLower(), values);
    }
    void clearPageScript()
    {
        m_failingPages.clear();
        m_rewrites.clear();
    }

private:
    HttpResponse createAccessToken(const HttpRequest &request, const QJsonObject &params, const QString &user);
    QString uniqueSlug(const QString &productID, const QString &pageID, const QString &title);
    void keepVersion(const QString &pageID, const QString &title, const QString &content, const QString &user);

    Database &m_db;
    RowStore &m_rows;
    ServerClock &m_clock;
    QHash<QString, int> m_failingPages;
    QHash<QString, QJsonObject> m_rewrites;
};

} // namespace tavorn::devbackend
