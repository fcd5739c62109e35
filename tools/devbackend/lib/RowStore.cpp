/*
 * Reads and writes the registry's tables in SQLite for a user, with names quoted into the SQL and
 * values bound to it. select, update and remove share whereClause, which puts the RowAccess
 * condition ahead of the request's filters; insert and update also check owner and references
 * before they write. Statements that find or change rows collect rowids, and read turns rowids
 * into JSON. SQLite's constraint errors become Postgres-style answers in constraintFailed. No
 * transaction is opened here, so a caller that needs several rows to succeed or fail together has
 * to hold one around the call.
 */
#include "RowStore.h"

#include "ApiFailure.h"
#include "RowCodec.h"

#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

namespace {

// For columns named in a select, filter or order; columns named in a written row get the different
// code of unknownWriteColumn.
[[noreturn]] void unknownColumn(const Table &table, const QString &column)
{
    throw ApiFailure(postgrestError(400, u"42703"_s, u"column %1.%2 does not exist"_s.arg(table.name, column)));
}

[[noreturn]] void unknownWriteColumn(const Table &table, const QString &column)
{
    throw ApiFailure(postgrestError(
        400, u"PGRST204"_s, u"Could not find the '%1' column of '%2' in the schema cache"_s.arg(column, table.name)));
}

// What PostgreSQL answers an update of a column whose privilege was revoked.
[[noreturn]] void fixedColumnRefused(const Table &table)
{
    throw ApiFailure(postgrestError(403, u"42501"_s, u"permission denied for table %1"_s.arg(table.name)));
}

// Without a user the answer is 401, with one it is 403; the code and message stay the same.
[[noreturn]] void securityRefused(const Table &table, const std::optional<QString> &user)
{
    throw ApiFailure(postgrestError(user ? 403 : 401, u"42501"_s,
                                    u"new row violates row-level security policy for table \"%1\""_s.arg(table.name)));
}

// The answer to a reference to a row that does not exist, or that the user
// may not see: the two are not told apart.
[[noreturn]] void foreignKeyRefused(const Table &table)
{
    throw ApiFailure(postgrestError(
        409, u"23503"_s, u"insert or update on table \"%1\" violates foreign key constraint"_s.arg(table.name)));
}

// Looks up a column that a request may name. A hidden column gets the same answer as one that does
// not exist, so the reply does not reveal it.
const Column &readable(const Table &table, const QString &name)
{
    const Column *column = table.column(name);
    if (!column || column->hidden)
        unknownColumn(table, name);
    return *column;
}

// Spells the column as "table"."column", the form the access condition uses too, so both can stand
// in one WHERE clause.
QString qualified(const Table &table, const QString &column)
{
    return RowCodec::quoted(table.name) + QLatin1Char('.') + RowCodec::quoted(column);
}

} // namespace

// The RowAccess member keeps references to db and registry, so both must outlive this store.
RowStore::RowStore(Database &db, const TableRegistry &registry, ServerClock &clock)
    : m_db(db), m_registry(registry), m_clock(clock), m_access(db, registry)
{ }

// Throws a 404 instead of returning null, so callers can use the reference without a check.
const Table &RowStore::table(const QString &name) const
{
    const Table *found = m_registry.find(name);
    if (!found) {
        throw ApiFailure(postgrestError(
            404, u"PGRST205"_s, u"Could not find the table 'public.%1' in the schema cache"_s.arg(name.left(80))));
    }
    return *found;
}

// Columns asked for by name keep the order of the request; without a select, all columns not
// hidden come in registry order.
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

// Builds the condition and appends its values to binds. The placeholders are positional, so values
// must be appended in the order their conditions appear in the text. Values already in binds
// belong to placeholders earlier in the statement, which is how update passes its SET values.
QString RowStore::whereClause(const Table &table, const QList<RowFilter> &filters, const std::optional<QString> &user,
                              QVariantList &binds) const
{
    // A filter on the id leaves one row at most: its owner is looked up by
    // id rather than every row the user owns listed first.
    const bool oneRow = std::any_of(filters.cbegin(), filters.cend(), [](const RowFilter &filter) {
        return filter.op == RowFilter::Op::Eq && filter.column == QLatin1String("id");
    });
    // The access condition comes first in the text and its values first among those added here.
    // visibleRow needs a user, so a request without one goes to visible even when it filters on
    // the id.
    QStringList conditions{oneRow && user ? m_access.visibleRow(table, *user, binds)
                                          : m_access.visible(table, user, binds)};
    for (const RowFilter &filter : filters) {
        const Column &column = readable(table, filter.column);
        const QString name = qualified(table, column.name);
        switch (filter.op) {
        case RowFilter::Op::Eq:
            conditions.append(name + u" = ?"_s);
            binds.append(RowCodec::fromFilterText(column, filter.values.value(0)));
            break;
        case RowFilter::Op::Neq:
            // As usual in SQL, a row whose column is null matches neither = nor <>.
            conditions.append(name + u" <> ?"_s);
            binds.append(RowCodec::fromFilterText(column, filter.values.value(0)));
            break;
        case RowFilter::Op::Gt:
            conditions.append(name + u" > ?"_s);
            binds.append(RowCodec::fromFilterText(column, filter.values.value(0)));
            break;
        case RowFilter::Op::In: {
            if (filter.values.isEmpty()) {
                // An empty list can match nothing, so the condition is a constant false, with no
                // value to bind.
                conditions.append(u"0"_s);
                break;
            }
            // One placeholder per value: three values give IN (?,?,?).
            QStringList marks;
            for (const QString &value : filter.values) {
                marks.append(u"?"_s);
                binds.append(RowCodec::fromFilterText(column, value));
            }
            conditions.append(name + u" IN ("_s + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
            break;
        }
        }
    }
    return conditions.join(u" AND "_s);
}

// Works in two steps: the first statement settles which rows and in what order, then read fetches
// the columns for those rowids in that order.
QJsonArray RowStore::select(const Table &table, const RowQuery &query, const std::optional<QString> &user,
                            std::optional<int> maxRows) const
{
    const QStringList columns = selectedColumns(table, query.select);
    QVariantList binds;
    QString sql = u"SELECT rowid FROM "_s + RowCodec::quoted(table.name) + u" WHERE "_s
        + whereClause(table, query.filters, user, binds);
    QStringList order;
    for (const RowOrder &term : query.order) {
        const Column &column = readable(table, term.column);
        // Without an explicit choice, nulls come last when ascending and first when descending, as
        // in Postgres. SQLite's own default is the reverse, so the placement is always written
        // out.
        const bool nullsFirst = term.nullsFirst.value_or(term.descending);
        order.append(qualified(table, column.name) + (term.descending ? u" DESC"_s : u" ASC"_s)
                     + (nullsFirst ? u" NULLS FIRST"_s : u" NULLS LAST"_s));
    }
    // The rowid breaks ties, which makes the order complete. Without it, rows with equal sort
    // values could change places between two requests and be repeated or missed when paging with
    // limit and offset.
    order.append(u"rowid"_s);
    sql += u" ORDER BY "_s + order.join(u", "_s);
    std::optional<qint64> limit = query.limit;
    // The smaller of the two wins: with a cap of 100, a limit of 500 or none gives 100, and a
    // limit of 20 stays 20.
    if (maxRows && (!limit || *limit > *maxRows))
        limit = *maxRows;
    sql += u" LIMIT ? OFFSET ?"_s;
    // SQLite reads a negative limit as no limit. OFFSET cannot stand without LIMIT, so both are
    // always written, and their values follow those of the WHERE clause.
    binds.append(limit.value_or(-1));
    binds.append(query.offset.value_or(0));

    Statement statement = m_db.prepare(sql);
    statement.bindAll(binds);
    QList<qint64> rowids;
    while (statement.next())
        rowids.append(statement.value(0).toLongLong());
    return read(table, rowids, columns);
}

namespace {

// The three members run in parallel: result column i of a statement made from sql is names[i] with
// type typed[i]. The pointers lead to the table's columns, so this must not outlive the table.
struct ReadColumns
{
    QStringList names;
    QString sql;
    QList<const Column *> typed;
};

ReadColumns readColumns(const Table &table, const QStringList &columns)
{
    ReadColumns read{columns, {}, {}};
    QStringList quoted;
    for (const QString &name : columns) {
        // The names are not checked here, and rowOf dereferences these pointers, so callers must
        // pass only columns the table has.
        read.typed.append(table.column(name));
        quoted.append(RowCodec::quoted(name));
    }
    read.sql = quoted.join(u", "_s);
    return read;
}

// The statement must stand on a row. A name selected twice appears once in the object, since
// insert replaces the earlier entry.
QJsonObject rowOf(const Statement &statement, const ReadColumns &columns)
{
    QJsonObject row;
    for (int i = 0; i < columns.typed.size(); ++i)
        row.insert(columns.names.at(i), RowCodec::toJson(*columns.typed.at(i), statement.value(i)));
    return row;
}

} // namespace

// Returns the rows in the order of the rowids. No access condition is applied, so the rowids
// should come from a statement that had one or from a write just made.
QJsonArray RowStore::read(const Table &table, const QList<qint64> &rowids, const QStringList &columns) const
{
    const ReadColumns read = readColumns(table, columns);
    Statement statement
        = m_db.prepare(u"SELECT "_s + read.sql + u" FROM "_s + RowCodec::quoted(table.name) + u" WHERE rowid = ?"_s);
    QJsonArray rows;
    for (qint64 rowid : rowids) {
        // SQLite refuses to bind to a statement that has been stepped until it is reset, so the
        // reset must come before the bind.
        statement.reset();
        statement.bind(1, rowid);
        // A rowid whose row is gone is left out, so the result can be shorter than the list.
        if (!statement.next())
            continue;
        rows.append(rowOf(statement, read));
    }
    return rows;
}

// The condition and order become part of the SQL as they stand, so they must not contain request
// text; outside values belong in binds. No access condition is added, so a caller that wants only
// a user's rows has to put one in the condition.
QJsonArray RowStore::readWhere(const Table &table, const QStringList &columns, const QString &condition,
                               const QVariantList &binds, const QString &order) const
{
    const ReadColumns read = readColumns(table, columns);
    QString sql = u"SELECT "_s + read.sql + u" FROM "_s + RowCodec::quoted(table.name) + u" WHERE "_s + condition;
    if (!order.isEmpty())
        sql += u" ORDER BY "_s + order;
    Statement statement = m_db.prepare(sql);
    statement.bindAll(binds);
    QJsonArray rows;
    while (statement.next())
        rows.append(rowOf(statement, read));
    return rows;
}

// Gives the value for a column that an inserted row leaves out. An invalid QVariant stands for
// null, and a NOT NULL column then fails in SQLite.
QVariant RowStore::filled(const Column &column, const std::optional<QString> &user)
{
    switch (column.fill) {
    case Column::Fill::None:
        return {};
    case Column::Fill::Value:
        // The registry's default goes through fromJson like a client's value, so it gets the same
        // checks and the same stored form, such as the wrapping array of a JSON column.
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

// Checks the owner value a row is about to have. Without a user it always refuses, and that test
// must come first because mayOwn is given *user.
void RowStore::checkOwner(const Table &table, const QVariant &value, const std::optional<QString> &user) const
{
    if (!user || !m_access.mayOwn(table, *user, value))
        securityRefused(table, user);
}

void RowStore::checkReference(const Table &table, const Column &column, const QVariant &value,
                              const std::optional<QString> &user) const
{
    // A null refers to nothing, and the owner column is left to checkOwner, which insert and
    // update call for it.
    if (column.references.isEmpty() || value.isNull() || column.name == table.owner.column)
        return;
    const Table &target = this->table(column.references);
    // The value is first in the list because "id" = ? stands before the access condition, whose
    // values visible() then appends.
    QVariantList binds{value};
    const QString visible = m_access.visible(target, user, binds);
    Statement check
        = m_db.prepare(u"SELECT 1 FROM "_s + RowCodec::quoted(target.name) + u" WHERE \"id\" = ? AND "_s + visible);
    check.bindAll(binds);
    if (!check.next())
        foreignKeyRefused(table);
}

// Every branch throws, so the rethrow after the call in insert and update is reached only for
// errors that are no constraint failures. The values are used only to show the clashing key.
void RowStore::constraintFailed(const Table &table, const DatabaseError &error,
                                const QHash<QString, QVariant> &values) const
{
    const QString detail = error.message();
    switch (error.extendedCode()) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: {
        // "UNIQUE constraint failed: products.slug, products.x"
        QStringList columns;
        // From the message above this leaves slug and x: the text after the colon, cut at the
        // commas, each part without its table name.
        for (const QString &part : detail.section(QLatin1Char(':'), 1).split(QLatin1Char(','))) {
            columns.append(part.trimmed().section(QLatin1Char('.'), 1));
        }
        QStringList shown;
        for (const QString &column : columns)
            shown.append(values.value(column).toString());
        // A clash on id alone is named as the primary key even when SQLite reports it as a unique
        // index, so a table "orders" gives "orders_pkey". Other column sets get their name from
        // the registry.
        const QString name = error.extendedCode() == SQLITE_CONSTRAINT_PRIMARYKEY || columns == QStringList{"id"}
            ? table.name + u"_pkey"_s
            : table.uniqueName(columns);
        throw ApiFailure(
            postgrestError(409, u"23505"_s, u"duplicate key value violates unique constraint \"%1\""_s.arg(name),
                           u"Key (%1)=(%2) already exists."_s.arg(columns.join(u", "_s), shown.join(u", "_s))));
    }
    case SQLITE_CONSTRAINT_NOTNULL: {
        // The message ends in table.column, so the part after the last dot is the column.
        const QString column = detail.section(QLatin1Char('.'), -1);
        throw ApiFailure(postgrestError(
            400, u"23502"_s,
            u"null value in column \"%1\" of relation \"%2\" violates not-null constraint"_s.arg(column, table.name)));
    }
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        foreignKeyRefused(table);
    default:
        // Other constraint failures get a general answer that leaves out SQLite's own message.
        throw ApiFailure(postgrestError(500, u"XX000"_s, u"internal error"_s));
    }
}

// Inserts the rows one by one and returns their rowids in the same order. Only an internal call
// may set hidden columns. If a row fails, the ones before it have already been inserted.
QList<qint64> RowStore::insert(const Table &table, const QList<QJsonObject> &rows, const std::optional<QString> &user,
                               bool internal)
{
    if (!user)
        securityRefused(table, user);
    QList<qint64> rowids;
    for (const QJsonObject &row : rows) {
        // The loop over the table's columns further down would silently pass over a key it does
        // not know, so unknown keys are refused here first.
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
            // Only a missing key is filled; a null that was sent stays null. Every column is
            // listed in the INSERT, so a default declared in the SQLite schema would not come into
            // play.
            const QVariant value
                = row.contains(column.name) ? RowCodec::fromJson(column, row.value(column.name)) : filled(column, user);
            values.insert(column.name, value);
            names.append(RowCodec::quoted(column.name));
            marks.append(u"?"_s);
            binds.append(value);
        }
        // Checked after filling, so an owner taken from the current user and one sent by the
        // client pass the same test.
        checkOwner(table, values.value(table.owner.column), user);
        // Earlier rows of the same call are already in the table, so a later row can refer to one
        // of them but not the other way round.
        for (const Column &column : table.columns)
            checkReference(table, column, values.value(column.name), user);
        try {
            Statement statement
                = m_db.prepare(u"INSERT INTO "_s + RowCodec::quoted(table.name) + u" ("_s + names.join(u", "_s)
                               + u") VALUES ("_s + marks.join(QLatin1Char(',')) + u") RETURNING rowid"_s);
            statement.bindAll(binds);
            if (statement.next())
                rowids.append(statement.value(0).toLongLong());
            statement.run();
        } catch (const DatabaseError &error) {
            // SQLite keeps the primary code in the low byte of an extended code: 2067, a unique
            // violation, gives 19, which is SQLITE_CONSTRAINT.
            if ((error.extendedCode() & 0xff) == SQLITE_CONSTRAINT)
                constraintFailed(table, error, values);
            throw;
        }
    }
    return rowids;
}

// Changes the rows that match the filters and are visible to the user, and returns their rowids.
// Rows the user may not see are left alone without an error, so an empty result can mean either no
// match or no access.
QList<qint64> RowStore::update(const Table &table, const QJsonObject &values, const QList<RowFilter> &filters,
                               const std::optional<QString> &user)
{
    if (filters.isEmpty()) {
        throw ApiFailure(postgrestError(400, u"21000"_s, u"UPDATE requires a WHERE clause"_s));
    }
    // With nothing to set, no row is touched and columns marked touchOnUpdate keep their old time.
    if (values.isEmpty())
        return {};
    QStringList assignments;
    QVariantList binds;
    QHash<QString, QVariant> shown;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const Column *column = table.column(it.key());
        if (!column || column->hidden)
            unknownWriteColumn(table, it.key());
        // Refused for being named at all, even if the value sent equals the one stored.
        if (column->fixed)
            fixedColumnRefused(table);
        const QVariant value = RowCodec::fromJson(*column, it.value());
        // The WHERE clause covers who owns the row now; this covers who would own it afterwards,
        // so a row cannot be moved to an owner the user has no right to.
        if (column->name == table.owner.column)
            checkOwner(table, value, user);
        checkReference(table, *column, value, user);
        assignments.append(RowCodec::quoted(column->name) + u" = ?"_s);
        binds.append(value);
        shown.insert(column->name, value);
    }
    for (const Column &column : table.columns) {
        // Set from the clock unless the request names the column itself, as one column must not be
        // assigned twice.
        if (column.touchOnUpdate && !values.contains(column.name)) {
            assignments.append(RowCodec::quoted(column.name) + u" = ?"_s);
            binds.append(m_clock.timestamp());
        }
    }
    // Must come after all assignments: SET stands before WHERE in the statement, so its values
    // have to be first in binds.
    const QString where = whereClause(table, filters, user, binds);
    QList<qint64> rowids;
    try {
        Statement statement = m_db.prepare(u"UPDATE "_s + RowCodec::quoted(table.name) + u" SET "_s
                                           + assignments.join(u", "_s) + u" WHERE "_s + where + u" RETURNING rowid"_s);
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

// Deletes the matching rows visible to the user and returns them as they were. The columns are
// passed on to read unchecked, so they must exist in the table.
QJsonArray RowStore::remove(const Table &table, const QList<RowFilter> &filters, const QStringList &columns,
                            const std::optional<QString> &user)
{
    if (filters.isEmpty()) {
        throw ApiFailure(postgrestError(400, u"21000"_s, u"DELETE requires a WHERE clause"_s));
    }
    QVariantList binds;
    const QString where = whereClause(table, filters, user, binds);
    Statement find = m_db.prepare(u"SELECT rowid FROM "_s + RowCodec::quoted(table.name) + u" WHERE "_s + where);
    find.bindAll(binds);
    QList<qint64> rowids;
    while (find.next())
        rowids.append(find.value(0).toLongLong());
    // Read before the delete, since afterwards there would be nothing left to return.
    const QJsonArray before = read(table, rowids, columns);
    Statement erase = m_db.prepare(u"DELETE FROM "_s + RowCodec::quoted(table.name) + u" WHERE rowid = ?"_s);
    // Deletes by rowid without repeating the condition, because the list came from a query that
    // already applied the filters and the access rule.
    for (qint64 rowid : rowids) {
        erase.reset();
        erase.bind(1, rowid);
        erase.run();
    }
    return before;
}

} // namespace tavorn::devbackend
