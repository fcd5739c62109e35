#pragma once

#include "Database.h"
#include "ProcedureService.h"
#include "RowStore.h"
#include "ServerTime.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <exception>
#include <optional>

namespace tavorn::devbackend {

// Who calls the MCP tools: one access token, its owner and the agent
// (the AI tool) it was made for.
struct AgentAccess
{
    QString tokenID;
    QString userID;
    QString agent; // marks what it writes: the last part of the token's name
    bool canWrite = false;
};

// A tool call the AI should correct: the Spanish sentence it reads.
struct ToolError : std::exception
{
    explicit ToolError(QString m) : message(std::move(m)) { }
    const char *what() const noexcept override { return "tool error"; }
    QString message;
};

// The MCP tools over the user's rows. Every product and page named in the
// arguments is looked up among the rows the token's owner may see, so
// another user's id reads exactly as one that does not exist; pages are
// written through sync_page's own write, as the agent.
class McpTools final
{
public:
    McpTools(Database &db, RowStore &rows, ProcedureService &procedures, ServerClock &clock)
        : m_db(db), m_rows(rows), m_procedures(procedures), m_clock(clock)
    { }

    // The tool's result; ToolError for arguments or rights the AI can fix.
    // The caller has checked that the tool exists.
    QJsonObject call(const QString &name, const QJsonObject &arguments, const AgentAccess &access);

private:
    struct Product
    {
        QString id;
        QString name;
        QString slug;
        QJsonObject row;
    };

    // How the owner of the rows a query finds is checked: `listing` lists
    // every row the user owns first, for a filter that may leave many rows;
    // `each` looks each found row's owner up by id, for a filter that leaves
    // a few (by id, or on one page) and so reads no other user's rows.
    enum class OwnerCheck { listing, each };

    QList<qint64> visibleRowids(const QString &table, const QString &where, const QVariantList &binds,
                                const QString &user, const QString &order = {},
                                OwnerCheck check = OwnerCheck::listing) const;
    QJsonArray visibleRows(const QString &table, const QStringList &columns, const QString &where,
                           const QVariantList &binds, const QString &user, const QString &order = {},
                           OwnerCheck check = OwnerCheck::listing) const;

    QList<Product> products(const QString &user) const;
    std::optional<Product> productArgument(const QJsonObject &arguments, const QString &user,
                                           bool requiredWhenMany) const;
    Product product(const QJsonObject &arguments, const QString &user) const;
    // A page by id or code, in `product` when given.
    QJsonObject page(const QString &reference, const std::optional<Product> &product, const QString &user) const;
    QJsonArray pageReferences(const QJsonArray &references, const Product &product, const QString &user) const;
    QJsonObject written(const QJsonObject &params, const AgentAccess &access);

    QJsonObject documentationGuide() const;
    QJsonObject productSummary(const QJsonObject &arguments, const AgentAccess &access) const;
    QJsonObject listPages(const QJsonObject &arguments, const AgentAccess &access) const;
    QJsonObject getPage(const QJsonObject &arguments, const AgentAccess &access) const;
    QJsonObject createPage(const QJsonObject &arguments, const AgentAccess &access);
    QJsonObject updatePage(const QJsonObject &arguments, const AgentAccess &access);
    QJsonObject addComment(const QJsonObject &arguments, const AgentAccess &access);
    QJsonObject setInsights(const QJsonObject &arguments, const AgentAccess &access);

    Database &m_db;
    RowStore &m_rows;
    ProcedureService &m_procedures;
    ServerClock &m_clock;
};

} // namespace tavorn::devbackend
