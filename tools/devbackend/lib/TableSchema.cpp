/*
 * Brings the SQLite database up to the registry: for each table it creates what is absent, adds
 * columns an older database lacks, then builds the indexes. It can run on every start, because
 * existing tables, columns and indexes are left as they are. For the same reason a changed type,
 * constraint or unique set does not reach a table that already exists.
 */
#include "TableSchema.h"

#include "RowCodec.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend::TableSchema {

namespace {

// Without constraints only name and type are written, for ALTER TABLE: SQLite refuses to add a NOT
// NULL column that has no default. Such a column is null in the rows already there.
QString columnDefinition(const Column &column, bool withConstraints)
{
    QString sql = RowCodec::quoted(column.name) + QLatin1Char(' ') + RowCodec::sqlType(column.type);
    if (!withConstraints)
        return sql;
    if (column.name == QLatin1String("id"))
        sql += u" PRIMARY KEY"_s;
    if (column.notNull)
        sql += u" NOT NULL"_s;
    if (!column.references.isEmpty()) {
        sql += u" REFERENCES "_s + RowCodec::quoted(column.references) + u"(\"id\")"_s
            + (column.onDelete == Column::OnDelete::Cascade ? u" ON DELETE CASCADE"_s : u" ON DELETE SET NULL"_s);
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
        parts.append(u"UNIQUE ("_s + names.join(u", "_s) + QLatin1Char(')'));
    }
    return u"CREATE TABLE IF NOT EXISTS "_s + RowCodec::quoted(table.name) + u" ("_s + parts.join(u", "_s)
        + QLatin1Char(')');
}

QSet<QString> existingColumns(Database &db, const Table &table)
{
    QSet<QString> names;
    Statement info = db.prepare(u"SELECT name FROM pragma_table_info(?)"_s);
    info.bind(1, table.name);
    while (info.next())
        names.insert(info.value(0).toString());
    return names;
}

// Lookups filter rows by owner, by reference and by the table's own sets:
// without an index each write scans every user's rows.
QList<QStringList> indexedSets(const Table &table)
{
    // The owner column is often a reference too, so it is skipped below. Pages gets product_id,
    // parent_id and its two declared sets.
    QList<QStringList> sets{{table.owner.column}};
    for (const Column &column : table.columns) {
        if (!column.references.isEmpty() && !sets.contains(QStringList{column.name}))
            sets.append({column.name});
    }
    for (const QStringList &set : table.indexes)
        sets.append(set);
    return sets;
}

void createIndexes(Database &db, const Table &table)
{
    for (const QStringList &set : indexedSets(table)) {
        QStringList names;
        for (const QString &name : set)
            names.append(RowCodec::quoted(name));
        // Index names are shared by the whole database, so the table's name leads:
        // "pages_product_id_slug_idx".
        db.exec(u"CREATE INDEX IF NOT EXISTS "_s + RowCodec::quoted(table.name + u"_"_s + set.join(u'_') + u"_idx"_s)
                + u" ON "_s + RowCodec::quoted(table.name) + u" ("_s + names.join(u", "_s) + u')');
    }
}

} // namespace

void apply(Database &db, const TableRegistry &registry)
{
    for (const Table &table : registry.tables()) {
        db.exec(createStatement(table));
        const QSet<QString> present = existingColumns(db, table);
        for (const Column &column : table.columns) {
            if (!present.contains(column.name)) {
                db.exec(u"ALTER TABLE "_s + RowCodec::quoted(table.name) + u" ADD COLUMN "_s
                        + columnDefinition(column, false));
            }
        }
        // Must follow the added columns, since an index may name one of them.
        createIndexes(db, table);
    }
}

} // namespace tavorn::devbackend::TableSchema
