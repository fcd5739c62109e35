#include "TableSchema.h"

#include "RowCodec.h"

#include <QSet>

namespace tavorn::devbackend::TableSchema {

namespace {

QString columnDefinition(const Column &column, bool withConstraints)
{
    QString sql = RowCodec::quoted(column.name) + QLatin1Char(' ') + RowCodec::sqlType(column.type);
    if (!withConstraints)
        return sql;
    if (column.name == QLatin1String("id"))
        sql += QStringLiteral(" PRIMARY KEY");
    if (column.notNull)
        sql += QStringLiteral(" NOT NULL");
    if (!column.references.isEmpty()) {
        sql += QStringLiteral(" REFERENCES ") + RowCodec::quoted(column.references) + QStringLiteral("(\"id\")")
            + (column.onDelete == Column::OnDelete::Cascade ? QStringLiteral(" ON DELETE CASCADE")
                                                            : QStringLiteral(" ON DELETE SET NULL"));
    }
    return sql;
}

QString createStatement(const Table &table)
{
    QStringList parts;
    for (const Column &column : table.columns)
        parts.append(columnDefinition(column, true));
    for (const QStringList &unique : table.unique) {
        QStringList names;
        for (const QString &name : unique)
            names.append(RowCodec::quoted(name));
        parts.append(QStringLiteral("UNIQUE (") + names.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + RowCodec::quoted(table.name) + QStringLiteral(" (")
        + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QSet<QString> existingColumns(Database &db, const Table &table)
{
    QSet<QString> names;
    Statement info = db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    info.bind(1, table.name);
    while (info.next())
        names.insert(info.value(0).toString());
    return names;
}

} // namespace

void apply(Database &db, const TableRegistry &registry)
{
    for (const Table &table : registry.tables()) {
        db.exec(createStatement(table));
        const QSet<QString> present = existingColumns(db, table);
        for (const Column &column : table.columns) {
            if (!present.contains(column.name)) {
                db.exec(QStringLiteral("ALTER TABLE ") + RowCodec::quoted(table.name) + QStringLiteral(" ADD COLUMN ")
                        + columnDefinition(column, false));
            }
        }
    }
}

} // namespace tavorn::devbackend::TableSchema
