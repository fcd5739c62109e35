/*
 * Declares the served tables as data: each entry gives columns, an owner rule, unique sets and
 * lookup indexes, and the schema and row code work from these entries. Ownership is a chain that
 * ends at a user id: page_versions leads through pages, products and workspaces to owner_id, while
 * access_tokens names its user directly. add() expects the parent table of an owner rule to be
 * there already, so standard() lists parents before children.
 */
#include "TableRegistry.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

// Compares names exactly, case included, and gives nullptr for an unknown column. The pointer
// leads into this table's own list, so it must not outlive the table or a change to its columns.
const Column *Table::column(const QString &columnName) const
{
    for (const Column &c : columns) {
        if (c.name == columnName)
            return &c;
    }
    return nullptr;
}

// For table "pages" and the columns "product_id" and "slug" this gives
// "pages_product_id_slug_key". The order of the columns counts, so pass them as the unique set
// lists them.
QString Table::uniqueName(const QStringList &cols) const
{
    return name + QLatin1Char('_') + cols.join(QLatin1Char('_')) + u"_key"_s;
}

void TableRegistry::add(Table table)
{
    // Both checks exist only in builds with assertions on. Without them a second table of the same
    // name would be stored but never found, since find() stops at the first match.
    Q_ASSERT(!find(table.name));
    Q_ASSERT(!table.owner.parentTable.isEmpty() ? find(table.owner.parentTable) != nullptr : true);
    m_tables.append(std::move(table));
}

// The pointer leads into m_tables, and a later add() may move the list's elements. Register every
// table before keeping pointers.
const Table *TableRegistry::find(const QString &name) const
{
    for (const Table &t : m_tables) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

namespace {

// The raw values of the app's page kinds and statuses.
const QStringList pageKinds{u"spec"_s, u"decision"_s, u"changelog"_s, u"doc"_s};
// One list for pages of every kind: the column check does not tie a status to a kind, so a
// changelog may be "superseded" as far as the registry is concerned.
const QStringList pageStatuses{u"research"_s, u"discovery"_s, u"concept"_s,  u"design"_s,   u"build"_s,
                               u"launched"_s, u"idea"_s,      u"draft"_s,    u"review"_s,   u"approved"_s,
                               u"done"_s,     u"proposed"_s,  u"accepted"_s, u"rejected"_s, u"superseded"_s,
                               u"ready"_s,    u"published"_s};
const QStringList taskStatuses{u"todo"_s, u"doing"_s, u"review"_s, u"done"_s};

} // namespace

// Needs no required(), because the default already makes the column not null. The primary key
// follows from the name "id" when the schema is built, so renaming the column would lose it.
Column keyColumn()
{
    return Column(u"id"_s, ColumnType::Uuid).defaultsToNewUuid();
}

TableRegistry TableRegistry::standard()
{
    using T = ColumnType;
    // Each entry below reads name, columns, owner rule, unique sets and, where given, index sets.
    // An empty pair of braces after the owner rule means no unique sets.
    TableRegistry r;
    // The root of the ownership chain. owner_id holds a user id without a reference, since users
    // are not one of the registered tables.
    r.add({"workspaces",
           {keyColumn(), Column("owner_id", T::Uuid).defaultsToCurrentUser(), Column("name", T::Text).required(),
            Column("plan", T::Text).defaultsTo("free"), Column("created_at", T::Timestamp).defaultsToNow()},
           OwnerRule::user("owner_id"),
           {}});
    // The slug is unique over all products and not per workspace, so two users cannot both take
    // the same one. Columns with neither required() nor a default, such as logo_url, may be null.
    r.add({"products",
           {keyColumn(),
            Column("workspace_id", T::Uuid).required().referencing("workspaces"),
            Column("name", T::Text).required(),
            Column("slug", T::Text).required(),
            Column("icon", T::Text).defaultsTo(QString::fromUtf8("📦")),
            Column("logo_url", T::Text),
            Column("github_repo", T::Text),
            Column("github_synced_at", T::Timestamp),
            Column("vercel_project_id", T::Text),
            Column("vercel_project_name", T::Text),
            Column("vercel_team_id", T::Text),
            Column("expo_app_id", T::Text),
            Column("expo_app_name", T::Text),
            Column("appstore_app_id", T::Text),
            Column("appstore_app_name", T::Text),
            Column("play_package", T::Text),
            Column("supabase_project_ref", T::Text),
            Column("supabase_project_name", T::Text),
            Column("figma_files", T::Json).defaultsTo(QJsonArray()).listOfObjectsWith({"key", "name"}),
            Column("created_at", T::Timestamp).defaultsToNow()},
           OwnerRule::through("workspace_id", "workspaces"),
           {{"slug"}}});
    // Deleting a parent page sets parent_id to null in its children instead of deleting them. The
    // last two sets are indexes and not unique sets, so two pages of a product may share a slug or
    // a number. An update moves edited_at but leaves created_at alone.
    r.add({"pages",
           {keyColumn(), Column("product_id", T::Uuid).required().referencing("products"),
            Column("parent_id", T::Uuid).referencing("pages", Column::OnDelete::SetNull),
            Column("title", T::Text).defaultsTo(""), Column("slug", T::Text).defaultsTo(""),
            Column("content", T::Text).defaultsTo(""), Column("kind", T::Text).defaultsTo("doc").oneOf(pageKinds),
            Column("status", T::Text).defaultsTo("draft").oneOf(pageStatuses),
            Column("is_public", T::Boolean).defaultsTo(false), Column("position", T::Float).defaultsTo(0),
            Column("number", T::Integer), Column("area", T::Text),
            Column("related", T::UuidArray).defaultsTo(QJsonArray()), Column("written_by", T::Text),
            Column("created_at", T::Timestamp).defaultsToNow(),
            Column("edited_at", T::Timestamp).defaultsToNow().touchedOnUpdate()},
           OwnerRule::through("product_id", "products"),
           {},
           {{"product_id", "slug"}, {"product_id", "kind", "number"}}});
    // Belongs to the workspace and not to a product, and shares pageKinds with pages, so a kind
    // added there is accepted in both tables.
    r.add({"page_templates",
           {keyColumn(), Column("workspace_id", T::Uuid).required().referencing("workspaces"),
            Column("name", T::Text).required(), Column("kind", T::Text).required().oneOf(pageKinds),
            Column("idea", T::Boolean).defaultsTo(false), Column("content", T::Text).defaultsTo(""),
            Column("created_at", T::Timestamp).defaultsToNow()},
           OwnerRule::through("workspace_id", "workspaces"),
           {}});
    // Title and content have no default here, unlike in pages: a version without them is refused,
    // though an empty text is not null and passes that rule.
    r.add(
        {"page_versions",
         {keyColumn(), Column("page_id", T::Uuid).required().referencing("pages"), Column("title", T::Text).required(),
          Column("content", T::Text).required(), Column("created_at", T::Timestamp).defaultsToNow()},
         OwnerRule::through("page_id", "pages"),
         {}});
    // token_hash is both required and secret, so a row can only be inserted by the backend with
    // `internal` set. Being unique, a hash leads to at most one token. last_used_at stays null
    // until something writes it.
    r.add({"access_tokens",
           {keyColumn(), Column("user_id", T::Uuid).defaultsToCurrentUser(), Column("name", T::Text).required(),
            Column("hint", T::Text).defaultsTo(""), Column("token_hash", T::Text).required().secret(),
            // A token's scope is chosen when it is made: a read-only token
            // never becomes writable.
            Column("can_write", T::Boolean).defaultsTo(false).fixedOnceMade(),
            Column("created_at", T::Timestamp).defaultsToNow(), Column("last_used_at", T::Timestamp)},
           OwnerRule::user("user_id"),
           {{"token_hash"}}});
    // What the AI product manager leaves through the MCP tools; the app
    // reads both and writes only their status.
    r.add(
        {"pm_insights",
         {keyColumn(), Column("product_id", T::Uuid).required().referencing("products"),
          Column("kind", T::Text).required(), Column("title", T::Text).required(), Column("reason", T::Text).required(),
          Column("action_label", T::Text).required(), Column("action_prompt", T::Text).required(),
          Column("page_id", T::Uuid).referencing("pages", Column::OnDelete::SetNull),
          Column("status", T::Text).defaultsTo("open"), Column("created_at", T::Timestamp).defaultsToNow()},
         OwnerRule::through("product_id", "products"),
         {}});
    // A comment goes with its page, while an insight outlives its page and only loses the page_id.
    // The status has no list of allowed values here.
    r.add({"pm_comments",
           {keyColumn(), Column("page_id", T::Uuid).required().referencing("pages"),
            Column("quote", T::Text).required(), Column("body", T::Text).required(),
            Column("status", T::Text).defaultsTo("open"), Column("created_at", T::Timestamp).defaultsToNow()},
           OwnerRule::through("page_id", "pages"),
           {}});
    // Tasks and sprints are changed by the app directly, column by column.
    r.add({"sprints",
           {keyColumn(), Column("product_id", T::Uuid).required().referencing("products"),
            Column("name", T::Text).required(), Column("starts_on", T::Text).required(),
            Column("ends_on", T::Text).required(), Column("closed_at", T::Timestamp),
            Column("created_at", T::Timestamp).defaultsToNow()},
           OwnerRule::through("product_id", "products"),
           {}});
    // A task belongs to its product alone: deleting its page or sprint empties that column and
    // keeps the task. add() checks only the owner's parent table, so a misspelt name in
    // referencing() would not be caught there.
    r.add({"tasks",
           {keyColumn(), Column("product_id", T::Uuid).required().referencing("products"),
            Column("page_id", T::Uuid).referencing("pages", Column::OnDelete::SetNull),
            Column("sprint_id", T::Uuid).referencing("sprints", Column::OnDelete::SetNull),
            Column("title", T::Text).required(), Column("status", T::Text).defaultsTo("todo").oneOf(taskStatuses),
            Column("position", T::Float).defaultsTo(0), Column("created_at", T::Timestamp).defaultsToNow()},
           OwnerRule::through("product_id", "products"),
           {}});
    return r;
}

} // namespace tavorn::devbackend
