#include "RowAccess.h"

#include "RowCodec.h"

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

namespace {

QString qualifiedOwner(const Table &table)
{
    return RowCodec::quoted(table.name) + QLatin1Char('.') + RowCodec::quoted(table.owner.column);
}

} // namespace

QString RowAccess::visible(const Table &table, const std::optional<QString> &user, QVariantList &binds) const
{
    if (!user)
        return u"0"_s;
    binds.append(*user);
    QString &condition = m_listing[table.name];
    if (condition.isEmpty())
        condition = listingCondition(table);
    return condition;
}

// "pages"."product_id" IN (SELECT "products"."id" FROM "products" WHERE
// "products"."workspace_id" IN (SELECT … WHERE "workspaces"."owner_id" = ?)),
// its one value the user's id.
QString RowAccess::listingCondition(const Table &table) const
{
    if (table.owner.parentTable.isEmpty())
        return qualifiedOwner(table) + u" = ?"_s;
    const Table *parent = m_registry.find(table.owner.parentTable);
    Q_ASSERT(parent);
    return qualifiedOwner(table) + u" IN (SELECT "_s + RowCodec::quoted(parent->name) + u".\"id\" FROM "_s
        + RowCodec::quoted(parent->name) + u" WHERE "_s + listingCondition(*parent) + QLatin1Char(')');
}

// "EXISTS (SELECT 1 FROM products AS o1 JOIN workspaces AS o2 ON o2.id =
// o1.workspace_id WHERE o1.id = <owner> AND o2.owner_id = ?)": lookups by
// primary key, with no list of the user's rows built first. Its values are
// those of `owner`, then the user's id.
QString RowAccess::ownedBy(const Table &table, const QString &owner) const
{
    if (table.owner.parentTable.isEmpty())
        return owner + u" = ?"_s;
    const Table *parent = m_registry.find(table.owner.parentTable);
    Q_ASSERT(parent);
    QString alias = u"\"o1\""_s;
    QString from = RowCodec::quoted(parent->name) + u" AS "_s + alias;
    for (int level = 2; !parent->owner.parentTable.isEmpty(); ++level) {
        const Table *next = m_registry.find(parent->owner.parentTable);
        Q_ASSERT(next);
        const QString nextAlias = u"\"o%1\""_s.arg(level);
        from += u" JOIN "_s + RowCodec::quoted(next->name) + u" AS "_s + nextAlias + u" ON "_s + nextAlias
            + u".\"id\" = "_s + alias + u'.' + RowCodec::quoted(parent->owner.column);
        parent = next;
        alias = nextAlias;
    }
    return u"EXISTS (SELECT 1 FROM "_s + from + u" WHERE \"o1\".\"id\" = "_s + owner + u" AND "_s + alias + u'.'
        + RowCodec::quoted(parent->owner.column) + u" = ?)"_s;
}

QString RowAccess::visibleRow(const Table &table, const QString &user, QVariantList &binds) const
{
    binds.append(user);
    QString &condition = m_eachRow[table.name];
    if (condition.isEmpty())
        condition = ownedBy(table, qualifiedOwner(table));
    return condition;
}

bool RowAccess::mayOwn(const Table &table, const QString &user, const QVariant &ownerValue) const
{
    if (ownerValue.isNull())
        return false;
    if (table.owner.parentTable.isEmpty())
        return ownerValue.toString() == user;
    QString &condition = m_ownerValue[table.name];
    if (condition.isEmpty())
        condition = u"SELECT "_s + ownedBy(table, u"?"_s);
    Statement check = m_db.prepare(condition);
    check.bindAll({ownerValue, user});
    check.next();
    return check.value(0).toLongLong() != 0;
}

} // namespace tavorn::devbackend
