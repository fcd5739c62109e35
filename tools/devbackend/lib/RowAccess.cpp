#include "RowAccess.h"

#include "RowCodec.h"

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

QString RowAccess::visible(const Table &table, const std::optional<QString> &user, QVariantList &binds) const
{
    if (!user)
        return u"0"_s;
    const QString column = RowCodec::quoted(table.name) + QLatin1Char('.') + RowCodec::quoted(table.owner.column);
    if (table.owner.parentTable.isEmpty()) {
        binds.append(*user);
        return column + u" = ?"_s;
    }
    const Table *parent = m_registry.find(table.owner.parentTable);
    Q_ASSERT(parent);
    const QString inner = visible(*parent, user, binds);
    return column + u" IN (SELECT "_s + RowCodec::quoted(parent->name) + u".\"id\" FROM "_s
        + RowCodec::quoted(parent->name) + u" WHERE "_s + inner + QLatin1Char(')');
}

bool RowAccess::mayOwn(const Table &table, const QString &user, const QVariant &ownerValue) const
{
    if (ownerValue.isNull())
        return false;
    if (table.owner.parentTable.isEmpty())
        return ownerValue.toString() == user;
    const Table *parent = m_registry.find(table.owner.parentTable);
    QVariantList binds{ownerValue};
    const QString condition = visible(*parent, user, binds);
    Statement check
        = m_db.prepare(u"SELECT 1 FROM "_s + RowCodec::quoted(parent->name) + u" WHERE \"id\" = ? AND "_s + condition);
    check.bindAll(binds);
    return check.next();
}

} // namespace tavorn::devbackend
