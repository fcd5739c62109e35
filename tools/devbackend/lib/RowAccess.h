#pragma once

#include "Database.h"
#include "TableRegistry.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <optional>

namespace tavorn::devbackend {

// The one place that decides which rows a user may touch: a row is the
// user's when its owner rule leads to the user's id.
class RowAccess final
{
public:
    RowAccess(Database &db, const TableRegistry &registry) : m_db(db), m_registry(registry) { }

    // An SQL condition over the table's columns (named "<table>"."<col>"),
    // true for rows `user` may see; no user sees nothing. Appends its values
    // to `binds`.
    QString visible(const Table &table, const std::optional<QString> &user, QVariantList &binds) const;

    // The same condition for reading one row: each step of the owner rule is
    // a lookup by id, where visible() lists every row the user owns first.
    QString visibleRow(const Table &table, const QString &user, QVariantList &binds) const;

    // Whether a row whose owner column holds `ownerValue` would be the user's.
    bool mayOwn(const Table &table, const QString &user, const QVariant &ownerValue) const;

private:
    QString listingCondition(const Table &table) const;
    // True when the owner value `owner` (an SQL expression) of a row of
    // `table` leads to the user bound after it.
    QString ownedBy(const Table &table, const QString &owner) const;

    Database &m_db;
    const TableRegistry &m_registry;
    // The conditions made so far, by table name: they depend on the table
    // alone, the user being a value bound to them.
    mutable QHash<QString, QString> m_listing;
    mutable QHash<QString, QString> m_eachRow;
    mutable QHash<QString, QString> m_ownerValue;
};

} // namespace tavorn::devbackend
