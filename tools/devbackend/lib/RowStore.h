#pragma once

#include "Database.h"
#include "RowAccess.h"
#include "RowQuery.h"
#include "ServerTime.h"
#include "TableRegistry.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace tavorn::devbackend {

// Rows of the registered tables, read and written on behalf of one user
// through RowAccess. Every failure throws ApiFailure with the answer the row
// service gives (unknown column, bad value, not-null, unique clash 23505,
// row-level security 42501).
class RowStore final
{
public:
    RowStore(Database &db, const TableRegistry &registry, ServerClock &clock);

    const TableRegistry &registry() const { return m_registry; }
    // Who may touch which rows; it keeps the conditions it made.
    const RowAccess &access() const { return m_access; }
    // The table, or ApiFailure 404 as for an unknown relation.
    const Table &table(const QString &name) const;

    // Columns to return: the query's select, or every readable column.
    QStringList selectedColumns(const Table &table, const std::optional<QStringList> &select) const;

    QJsonArray select(const Table &table, const RowQuery &query, const std::optional<QString> &user,
                      std::optional<int> maxRows) const;
    // The inserted rows' rowids, in order. Secret columns may be written
    // only by the backend itself (`internal`).
    QList<qint64> insert(const Table &table, const QList<QJsonObject> &rows, const std::optional<QString> &user,
                         bool internal = false);
    QList<qint64> update(const Table &table, const QJsonObject &values, const QList<RowFilter> &filters,
                         const std::optional<QString> &user);
    // Deleted rows in their state before deletion.
    QJsonArray remove(const Table &table, const QList<RowFilter> &filters, const QStringList &columns,
                      const std::optional<QString> &user);
    QJsonArray read(const Table &table, const QList<qint64> &rowids, const QStringList &columns) const;
    // The rows that meet `condition` (SQL over the table's columns, its values
    // in `binds`), in `order`, read with the statement that finds them.
    QJsonArray readWhere(const Table &table, const QStringList &columns, const QString &condition,
                         const QVariantList &binds, const QString &order = {}) const;

private:
    QString whereClause(const Table &table, const QList<RowFilter> &filters, const std::optional<QString> &user,
                        QVariantList &binds) const;
    QVariant filled(const Column &column, const std::optional<QString> &user);
    void checkOwner(const Table &table, const QVariant &value, const std::optional<QString> &user) const;
    // A reference to another table names a row the user may see.
    void checkReference(const Table &table, const Column &column, const QVariant &value,
                        const std::optional<QString> &user) const;
    [[noreturn]] void constraintFailed(const Table &table, const DatabaseError &error,
                                       const QHash<QString, QVariant> &values) const;

    Database &m_db;
    const TableRegistry &m_registry;
    ServerClock &m_clock;
    RowAccess m_access;
};

} // namespace tavorn::devbackend
