#include "RowStore.h"

#include "ApiFailure.h"
#include "RowCodec.h"

#include <QUuid>

namespace tavorn::devbackend {

namespace {

[[noreturn]] void unknownColumn(const Table &table, const QString &column)
{
    throw ApiFailure(postgrestError(400, QStringLiteral("42703"),
                                    QStringLiteral("column %1.%2 does not exist").arg(table.name, column)));
}

[[noreturn]] void unknownWriteColumn(const Table &table, const QString &column)
{
    throw ApiFailure(postgrestError(400, QStringLiteral("PGRST204"),
                                    QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                                        .arg(column, table.name)));
}

[[noreturn]] void securityRefused(const Table &table, const std::optional<QString> &user)
{
    throw ApiFailure(postgrestError(user ? 403 : 401, QStringLiteral("42501"),
                                    QStringLiteral("new row violates row-level security policy for table \"%1\"")
                                        .arg(table.name)));
}

const Column &readable(const Table &table, const QString &name)
{
    const Column *column = table.column(name);
    if (!column || column->hidden)
        unknownColumn(table, name);
    return *column;
}

QString qualified(const Table &table, const QString &column)
{
    return RowCodec::quoted(table.name) + QLatin1Char('.') + RowCodec::quoted(column);
}

} // namespace

RowStore::RowStore(Database &db, const TableRegistry &registry, ServerClock &clock)
    : m_db(db), m_registry(registry), m_clock(clock), m_access(db, registry)
{
}

const Table &RowStore::table(const QString &name) const
{
    const Table *found = m_registry.find(name);
    if (!found) {
        throw ApiFailure(postgrestError(404, QStringLiteral("PGRST205"),
                                        QStringLiteral("Could not find the table 'public.%1' in the schema cache")
                                            .arg(name.left(80))));
    }
    return *found;
}

QStringList RowStore::selectedColumns(const Table &table, const std::optional<QStringList> &select) const
{
    QStringList columns;
    if (select) {
        for (const QString &name : *select)
            columns.append(readable(table, name).name);
        return columns;
    }
    for (const Column &column : table.columns) {
        if (!column.hidden)
            columns.append(column.name);
    }
    return columns;
}

QString RowStore::whereClause(const Table &table, const QList<RowFilter> &filters, const std::optional<QString> &user,
                              QVariantList &binds) const
{
    QStringList conditions{m_access.visible(table, user, binds)};
    for (const RowFilter &filter : filters) {
        const Column &column = readable(table, filter.column);
        const QString name = qualified(table, column.name);
        switch (filter.op) {
        case RowFilter::Op::Eq:
            conditions.append(name + QStringLiteral(" = ?"));
            binds.append(RowCodec::fromFilterText(column, filter.values.value(0)));
            break;
        case RowFilter::Op::Neq:
            conditions.append(name + QStringLiteral(" <> ?"));
            binds.append(RowCodec::fromFilterText(column, filter.values.value(0)));
            break;
        case RowFilter::Op::Gt:
            conditions.append(name + QStringLiteral(" > ?"));
            binds.append(RowCodec::fromFilterText(column, filter.values.value(0)));
            break;
        case RowFilter::Op::In: {
            if (filter.values.isEmpty()) {
                conditions.append(QStringLiteral("0"));
                break;
            }
            QStringList marks;
            for (const QString &value : filter.values) {
                marks.append(QStringLiteral("?"));
                binds.append(RowCodec::fromFilterText(column, value));
            }
            conditions.append(name + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
            break;
        }
        }
    }
    return conditions.join(QStringLiteral(" AND "));
}

QJsonArray RowStore::select(const Table &table, const RowQuery &query, const std::optional<QString> &user,
                            std::optional<int> maxRows) const
{
    const QStringList columns = selectedColumns(table, query.select);
    QVariantList binds;
    QString sql = QStringLiteral("SELECT rowid FROM ") + RowCodec::quoted(table.name) + QStringLiteral(" WHERE ")
        + whereClause(table, query.filters, user, binds);
    QStringList order;
    for (const RowOrder &term : query.order) {
        const Column &column = readable(table, term.column);
        const bool nullsFirst = term.nullsFirst.value_or(term.descending);
        order.append(qualified(table, column.name) + (term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"))
                     + (nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST")));
    }
    order.append(QStringLiteral("rowid"));
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    std::optional<qint64> limit = query.limit;
    if (maxRows && (!limit || *limit > *maxRows))
        limit = *maxRows;
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    binds.append(limit.value_or(-1));
    binds.append(query.offset.value_or(0));

    Statement statement = m_db.prepare(sql);
    statement.bindAll(binds);
    QList<qint64> rowids;
    while (statement.next())
        rowids.append(statement.value(0).toLongLong());
    return read(table, rowids, columns);
}

QJsonArray RowStore::read(const Table &table, const QList<qint64> &rowids, const QStringList &columns) const
{
    QStringList names;
    QList<const Column *> typed;
    for (const QString &name : columns) {
        typed.append(table.column(name));
        names.append(RowCodec::quoted(name));
    }
    Statement statement = m_db.prepare(QStringLiteral("SELECT ") + names.join(QStringLiteral(", "))
                                       + QStringLiteral(" FROM ") + RowCodec::quoted(table.name)
                                       + QStringLiteral(" WHERE rowid = ?"));
    QJsonArray rows;
    for (qint64 rowid : rowids) {
        statement.reset();
        statement.bind(1, rowid);
        if (!statement.next())
            continue;
        QJsonObject row;
        for (int i = 0; i < typed.size(); ++i)
            row.insert(columns.at(i), RowCodec::toJson(*typed.at(i), statement.value(i)));
        rows.append(row);
    }
    return rows;
}

QVariant RowStore::filled(const Column &column, const std::optional<QString> &user)
{
    switch (column.fill) {
    case Column::Fill::None:
        return {};
    case Column::Fill::Value:
        return column.fillValue.isNull() ? QVariant() : RowCodec::fromJson(column, column.fillValue);
    case Column::Fill::NewUuid:
        return QUuid::createUuid().toString(QUuid::WithoutBraces);
    case Column::Fill::Now:
        return m_clock.timestamp();
    case Column::Fill::CurrentUser:
        return user ? QVariant(*user) : QVariant();
    }
    return {};
}

void RowStore::checkOwner(const Table &table, const QVariant &value, const std::optional<QString> &user) const
{
    if (!user || !m_access.mayOwn(table, *user, value))
        securityRefused(table, user);
}

void RowStore::constraintFailed(const Table &table, const DatabaseError &error,
                                const QHash<QString, QVariant> &values) const
{
    const QString detail = error.message();
    switch (error.extendedCode()) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: {
        // "UNIQUE constraint failed: products.slug, products.x"
        QStringList columns;
        for (const QString &part : detail.section(QLatin1Char(':'), 1).split(QLatin1Char(','))) {
            columns.append(part.trimmed().section(QLatin1Char('.'), 1));
        }
        QStringList shown;
        for (const QString &column : columns)
            shown.append(values.value(column).toString());
        const QString name = error.extendedCode() == SQLITE_CONSTRAINT_PRIMARYKEY || columns == QStringList{"id"}
            ? table.name + QStringLiteral("_pkey")
            : table.uniqueName(columns);
        throw ApiFailure(postgrestError(409, QStringLiteral("23505"),
                                        QStringLiteral("duplicate key value violates unique constraint \"%1\"").arg(name),
                                        QStringLiteral("Key (%1)=(%2) already exists.")
                                            .arg(columns.join(QStringLiteral(", ")), shown.join(QStringLiteral(", ")))));
    }
    case SQLITE_CONSTRAINT_NOTNULL: {
        const QString column = detail.section(QLatin1Char('.'), -1);
        throw ApiFailure(postgrestError(400, QStringLiteral("23502"),
                                        QStringLiteral("null value in column \"%1\" of relation \"%2\" violates not-null constraint")
                                            .arg(column, table.name)));
    }
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        throw ApiFailure(postgrestError(409, QStringLiteral("23503"),
                                        QStringLiteral("insert or update on table \"%1\" violates foreign key constraint")
                                            .arg(table.name)));
    default:
        throw ApiFailure(postgrestError(500, QStringLiteral("XX000"), QStringLiteral("internal error")));
    }
}

QList<qint64> RowStore::insert(const Table &table, const QList<QJsonObject> &rows, const std::optional<QString> &user,
                               bool internal)
{
    if (!user)
        securityRefused(table, user);
    QList<qint64> rowids;
    for (const QJsonObject &row : rows) {
        for (auto it = row.begin(); it != row.end(); ++it) {
            const Column *column = table.column(it.key());
            if (!column || (column->hidden && !internal))
                unknownWriteColumn(table, it.key());
        }
        QHash<QString, QVariant> values;
        QStringList names;
        QStringList marks;
        QVariantList binds;
        for (const Column &column : table.columns) {
            const QVariant value = row.contains(column.name) ? RowCodec::fromJson(column, row.value(column.name))
                                                             : filled(column, user);
            values.insert(column.name, value);
            names.append(RowCodec::quoted(column.name));
            marks.append(QStringLiteral("?"));
            binds.append(value);
        }
        checkOwner(table, values.value(table.owner.column), user);
        try {
            Statement statement = m_db.prepare(QStringLiteral("INSERT INTO ") + RowCodec::quoted(table.name)
                                               + QStringLiteral(" (") + names.join(QStringLiteral(", "))
                                               + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(','))
                                               + QStringLiteral(") RETURNING rowid"));
            statement.bindAll(binds);
            if (statement.next())
                rowids.append(statement.value(0).toLongLong());
            statement.run();
        } catch (const DatabaseError &error) {
            if ((error.extendedCode() & 0xff) == SQLITE_CONSTRAINT)
                constraintFailed(table, error, values);
            throw;
        }
    }
    return rowids;
}

QList<qint64> RowStore::update(const Table &table, const QJsonObject &values, const QList<RowFilter> &filters,
                               const std::optional<QString> &user)
{
    if (filters.isEmpty()) {
        throw ApiFailure(postgrestError(400, QStringLiteral("21000"), QStringLiteral("UPDATE requires a WHERE clause")));
    }
    if (values.isEmpty())
        return {};
    QStringList assignments;
    QVariantList binds;
    QHash<QString, QVariant> shown;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const Column *column = table.column(it.key());
        if (!column || column->hidden)
            unknownWriteColumn(table, it.key());
        const QVariant value = RowCodec::fromJson(*column, it.value());
        if (column->name == table.owner.column)
            checkOwner(table, value, user);
        assignments.append(RowCodec::quoted(column->name) + QStringLiteral(" = ?"));
        binds.append(value);
        shown.insert(column->name, value);
    }
    for (const Column &column : table.columns) {
        if (column.touchOnUpdate && !values.contains(column.name)) {
            assignments.append(RowCodec::quoted(column.name) + QStringLiteral(" = ?"));
            binds.append(m_clock.timestamp());
        }
    }
    const QString where = whereClause(table, filters, user, binds);
    QList<qint64> rowids;
    try {
        Statement statement = m_db.prepare(QStringLiteral("UPDATE ") + RowCodec::quoted(table.name) + QStringLiteral(" SET ")
                                           + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where
                                           + QStringLiteral(" RETURNING rowid"));
        statement.bindAll(binds);
        while (statement.next())
            rowids.append(statement.value(0).toLongLong());
    } catch (const DatabaseError &error) {
        if ((error.extendedCode() & 0xff) == SQLITE_CONSTRAINT)
            constraintFailed(table, error, shown);
        throw;
    }
    return rowids;
}

QJsonArray RowStore::remove(const Table &table, const QList<RowFilter> &filters, const QStringList &columns,
                            const std::optional<QString> &user)
{
    if (filters.isEmpty()) {
        throw ApiFailure(postgrestError(400, QStringLiteral("21000"), QStringLiteral("DELETE requires a WHERE clause")));
    }
    QVariantList binds;
    const QString where = whereClause(table, filters, user, binds);
    Statement find = m_db.prepare(QStringLiteral("SELECT rowid FROM ") + RowCodec::quoted(table.name)
                                  + QStringLiteral(" WHERE ") + where);
    find.bindAll(binds);
    QList<qint64> rowids;
    while (find.next())
        rowids.append(find.value(0).toLongLong());
    const QJsonArray before = read(table, rowids, columns);
    Statement erase = m_db.prepare(QStringLiteral("DELETE FROM ") + RowCodec::quoted(table.name)
                                   + QStringLiteral(" WHERE rowid = ?"));
    for (qint64 rowid : rowids) {
        erase.reset();
        erase.bind(1, rowid);
        erase.run();
    }
    return before;
}

} // namespace tavorn::devbackend
