#include "RowAccess.h"

#include "RowCodec.h"

namespace tavorn::devbackend {

QString RowAccess::visible(const Table &table, const std::optional<QString> &user, QVariantList &binds) const
{
    if (!user)
        return QStringLiteral("0");
    const QString column = RowCodec::quoted(table.name) + QLatin1Char('.') + RowCodec::quoted(table.owner.column);
    if (table.owner.parentTable.isEmpty()) {
        binds.append(*user);
        return column + QStringLiteral(" = ?");
    }
    const Table *parent = m_registry.find(table.owner.parentTable);
    Q_ASSERT(parent);
    const QString inner = visible(*parent, user, binds);
    return column + QStringLiteral(" IN (SELECT ") + RowCodec::quoted(parent->name) + QStringLiteral(".\"id\" FROM ")
        + RowCodec::quoted(parent->name) + QStringLiteral(" WHERE ") + inner + QLatin1Char(')');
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
    Statement check = m_db.prepare(QStringLiteral("SELECT 1 FROM ") + RowCodec::quoted(parent->name)
                                   + QStringLiteral(" WHERE \"id\" = ? AND ") + condition);
    check.bindAll(binds);
    return check.next();
}

} // namespace tavorn::devbackend
