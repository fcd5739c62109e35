#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace tavorn::devbackend {

enum class ColumnType {
    Uuid, // lower-case text; filters accept either case
    Text,
    Boolean,
    Integer, // 32 bits, as Postgres's integer
    Float, // finite only
    Json, // any JSON value, stored as its text
    UuidArray, // JSON array of UUID texts
    Timestamp, // ServerTime text
};

// One column of a table served under rest/v1. Built fluently:
// Column("name", ColumnType::Text).required()
struct Column
{
    enum class Fill { None, Value, NewUuid, Now, CurrentUser };
    enum class OnDelete { Cascade, SetNull };

    Column(QString n, ColumnType t) : name(std::move(n)), type(t) { }

    QString name;
    ColumnType type;
    bool notNull = false;
    Fill fill = Fill::None; // what an insert without this column gets
    QJsonValue fillValue;
    bool touchOnUpdate = false; // set to now by every update
    bool hidden = false; // never read or written over REST
    bool fixed = false; // set when the row is made, never changed after
    QString references; // a table whose "id" this column holds
    OnDelete onDelete = OnDelete::Cascade;
    QStringList allowed; // the only texts a Text column takes, when not empty
    QStringList objectKeys; // a Json column holds an array of objects with these text keys
    bool listOfObjects = false;

    Column &required()
    {
        notNull = true;
        return *this;
    }
    Column &defaultsTo(QJsonValue value)
    {
        fill = Fill::Value;
        fillValue = std::move(value);
        notNull = true;
        return *this;
    }
    Column &defaultsToNow()
    {
        fill = Fill::Now;
        notNull = true;
        return *this;
    }
    Column &defaultsToNewUuid()
    {
        fill = Fill::NewUuid;
        notNull = true;
        return *this;
    }
    Column &defaultsToCurrentUser()
    {
        fill = Fill::CurrentUser;
        notNull = true;
        return *this;
    }
    Column &touchedOnUpdate()
    {
        touchOnUpdate = true;
        return *this;
    }
    Column &secret()
    {
        hidden = true;
        return *this;
    }
    Column &fixedOnceMade()
    {
        fixed = true;
        return *this;
    }
    // The values the app's records accept: anything else is refused as a
    // check constraint would, so no stored row can stop a client's decoder.
    Column &oneOf(QStringList values)
    {
        allowed = std::move(values);
        return *this;
    }
    Column &listOfObjectsWith(QStringList keys)
    {
        listOfObjects = true;
        objectKeys = std::move(keys);
        return *this;
    }
    Column &referencing(QString table, OnDelete rule = OnDelete::Cascade)
    {
        references = std::move(table);
        onDelete = rule;
        return *this;
    }
};

// Who may see and change a row: the user whose id is in `column`, or, with
// `parentTable`, whoever may see the parent row whose id is in `column`
// (a product belongs to the owner of its workspace).
struct OwnerRule
{
    QString column;
    QString parentTable;

    static OwnerRule user(QString column) { return {std::move(column), {}}; }
    static OwnerRule through(QString column, QString parentTable)
    {
        return {std::move(column), std::move(parentTable)};
    }
};

struct Table
{
    QString name;
    QList<Column> columns; // the first is the key "id"
    OwnerRule owner;
    QList<QStringList> unique; // each a set of columns no two rows share
    QList<QStringList> indexes = {}; // column sets that lookups filter by (references are indexed anyway)

    const Column *column(const QString &columnName) const;
    // "<table>_<col>_<col>_key", the name a clash reports.
    QString uniqueName(const QStringList &columns) const;
};

// The tables the backend serves. Each is one add() call; the SQLite schema
// follows from it.
class TableRegistry final
{
public:
    void add(Table table);
    const Table *find(const QString &name) const;
    const QList<Table> &tables() const { return m_tables; }

    // The app's own tables: workspaces, products, pages, page_templates,
    // page_versions, access_tokens, pm_insights, pm_comments, sprints, tasks.
    static TableRegistry standard();

private:
    QList<Table> m_tables;
};

// "id" uuid primary key with a fresh value.
Column keyColumn();

} // namespace tavorn::devbackend
