/*
 * Answers one named tool call at a time: a JSON object of arguments goes in, a JSON object comes
 * out, and a ToolError with a Spanish sentence ends a call whose arguments or rights do not fit.
 * call() checks the right to write and picks the tool; the tool then settles the product and the
 * page through productArgument and page, which read rows through visibleRows with the user's
 * visibility test joined to the filter. Page writes go through written() to the procedure service,
 * while comments and insights are inserted into their tables inside a transaction. Nothing is
 * remembered between calls, so products and pages are looked up anew in each one.
 */
#include "McpTools.h"

#include "ApiFailure.h"
#include "McpCatalog.h"
#include "PageVocabulary.h"
#include "RowAccess.h"
#include "RowCodec.h"

#include "platform/Text.h"
#include "platform/Uuid.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

namespace {

// Counted in UTF-8 bytes, not characters. The message in checkContentSize spells the same limit
// out as 1 MB (1024 KB), so the two have to change together.
constexpr qsizetype maxContentBytes = 1024 * 1024;

// Leaves out the text, so reading all the pages of a product stays light. The number is here for
// codeOf and the position for createPage, although brief() passes neither on.
const QStringList briefColumns{u"id"_s,      u"product_id"_s, u"parent_id"_s, u"title"_s,
                               u"kind"_s,    u"status"_s,     u"area"_s,      u"number"_s,
                               u"related"_s, u"written_by"_s, u"edited_at"_s, u"position"_s};

// Built from briefColumns when the program starts, so it must stay below it: constants of one file
// are initialised in the order they are written.
const QStringList fullColumns = briefColumns + QStringList{u"content"_s, u"slug"_s};

// A null or missing number gives nullopt, which keeps a page without a number apart from one
// numbered 0.
std::optional<qint64> numberOf(const QJsonObject &row)
{
    const QJsonValue number = row.value(u"number"_s);
    if (!number.isDouble())
        return std::nullopt;
    return qint64(number.toDouble());
}

QString codeOf(const QJsonObject &row)
{
    return PageVocabulary::code(row.value(u"kind"_s).toString(), numberOf(row));
}

// A page as lists show it: everything but the text.
QJsonObject brief(const QJsonObject &row)
{
    return QJsonObject{{"id", row.value(u"id"_s)},
                       {"code", codeOf(row)},
                       {"title", row.value(u"title"_s)},
                       {"kind", row.value(u"kind"_s)},
                       {"status", row.value(u"status"_s)},
                       {"area", row.value(u"area"_s)},
                       {"parent_id", row.value(u"parent_id"_s)},
                       {"related", row.value(u"related"_s)},
                       {"written_by", row.value(u"written_by"_s)},
                       {"edited_at", row.value(u"edited_at"_s)}};
}

// "«S-7 Pagos»" for messages: the code when there is one, then the title.
QString shown(const QJsonObject &row)
{
    // The code can be empty; then the title stands alone, without a leading space.
    const QString code = codeOf(row);
    const QString title = row.value(u"title"_s).toString();
    return u"«%1»"_s.arg(code.isEmpty() ? title : code + u' ' + title);
}

// A missing argument, or one that is not a string, comes out as an empty string, so callers treat
// absent and blank alike unless they ask contains() first.
QString trimmed(const QJsonObject &arguments, const QString &name)
{
    return Text::trimWhitespace(arguments.value(name).toString());
}

// What the AI named, as far as a message repeats it.
QString quoted(const QString &text)
{
    // Cutting by graphemes keeps an accented letter or an emoji whole at the cut, and the limit
    // stops a long argument from filling the message.
    return u"«%1»"_s.arg(Text::leftGraphemes(text, 80));
}

void checkContentSize(const QString &content)
{
    // QString holds UTF-16, so its own length would not do: "ñ" is one unit there but two bytes in
    // UTF-8.
    const qsizetype bytes = content.toUtf8().size();
    // A text of exactly 1048576 bytes still passes.
    if (bytes > maxContentBytes) {
        // Rounds up, so the size named is above the limit even for one byte too many: 1048577
        // bytes give (1048577 + 1023) / 1024 = 1025 KB, where plain division would say 1024.
        throw ToolError(u"El texto ocupa %1 KB y una página admite como mucho 1 MB (1024 KB). Divide el contenido en "
                        "varias páginas relacionadas."_s.arg((bytes + 1023) / 1024));
    }
}

// Turns the null pointer for an unknown kind into a ToolError, so callers can use the reference
// without a test of their own.
const PageKindWords &kindWords(const QString &kind)
{
    const PageKindWords *words = PageVocabulary::kind(kind);
    if (!words) {
        throw ToolError(
            u"El tipo %1 no existe: usa uno de %2."_s.arg(quoted(kind), PageVocabulary::kindNames().join(u", "_s)));
    }
    return *words;
}

// The allowed statuses belong to the kind, so the caller must pass the kind the page is going to
// have, not the one it had before.
void checkStatus(const PageKindWords &kind, const QString &status)
{
    if (!kind.statuses.contains(status)) {
        throw ToolError(u"El estado %1 no vale para una página de tipo %2: usa uno de %3."_s.arg(
            quoted(status), kind.kind, kind.statuses.join(u", "_s)));
    }
}

// A blank area is stored as null, not as an empty string; this is also how update_page takes a
// page out of its area.
QJsonValue areaValue(const QString &area)
{
    return area.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(area);
}

// Expects a row read by products(): a key added here needs its column added to the list there.
QJsonObject productBrief(const QJsonObject &row)
{
    return QJsonObject{{"id", row.value(u"id"_s)},
                       {"name", row.value(u"name"_s)},
                       {"slug", row.value(u"slug"_s)},
                       {"icon", row.value(u"icon"_s)},
                       {"github_repo", row.value(u"github_repo"_s)}};
}

} // namespace

QJsonObject McpTools::call(const QString &name, const QJsonObject &arguments, const AgentAccess &access)
{
    // Stands before the dispatch, so a read-only access is turned away before any argument is
    // looked at. The catalogue decides which tools write, so a new writing tool must be marked as
    // such there.
    if (McpCatalog::writes(name) && !access.canWrite) {
        throw ToolError(
            u"Este acceso a Tavorn es de solo lectura: puede leer las páginas, pero no crearlas, cambiarlas "
            "ni comentarlas. Para escribir hace falta un acceso que lea y escriba, creado en Tavorn."_s);
    }
    if (name == u"documentation_guide")
        return documentationGuide();
    if (name == u"product_summary")
        return productSummary(arguments, access);
    if (name == u"list_pages")
        return listPages(arguments, access);
    if (name == u"get_page")
        return getPage(arguments, access);
    if (name == u"create_page")
        return createPage(arguments, access);
    if (name == u"update_page")
        return updatePage(arguments, access);
    if (name == u"add_comment")
        return addComment(arguments, access);
    if (name == u"set_insights")
        return setInsights(arguments, access);
    // Getting here is undefined behaviour, so a new tool name needs its branch above before a
    // caller may pass it.
    Q_UNREACHABLE();
}

namespace {

// The visibility test (of each row found, or of the user's rows) and then `where`, with their values in order.
QString visibleWhere(const RowAccess &access, const Table &table, bool eachRow, const QString &where,
                     const QVariantList &binds, const QString &user, QVariantList &all)
{
    // The visibility test adds its own values to `all` first, and those of `where` follow. The SQL
    // below puts the two conditions in the same order, which is what matches each value to its
    // question mark.
    const QString visible = eachRow ? access.visibleRow(table, user, all) : access.visible(table, user, all);
    all.append(binds);
    // Both parts are wrapped in parentheses so that an OR inside one cannot reach past the AND:
    // without them, `v AND a OR b` would let rows matching b through without the visibility test.
    return where.isEmpty() ? u'(' + visible + u')' : u'(' + visible + u") AND ("_s + where + u')';
}

} // namespace

// `where` and `order` go into the SQL as text, so they must be built from fixed strings in the
// code; whatever comes from the arguments belongs in `binds`.
QList<qint64> McpTools::visibleRowids(const QString &tableName, const QString &where, const QVariantList &binds,
                                      const QString &user, const QString &order, OwnerCheck check) const
{
    const Table &table = m_rows.table(tableName);
    QVariantList all;
    QString sql = u"SELECT rowid FROM "_s + RowCodec::quoted(table.name) + u" WHERE "_s
        + visibleWhere(m_rows.access(), table, check == OwnerCheck::each, where, binds, user, all);
    if (!order.isEmpty())
        sql += u" ORDER BY "_s + order;
    Statement statement = m_db.prepare(sql);
    statement.bindAll(all);
    QList<qint64> rowids;
    while (statement.next())
        rowids.append(statement.value(0).toLongLong());
    return rowids;
}

// Uses the same condition as visibleRowids but returns the chosen columns as JSON objects. The
// rule about `where` and `order` holds here too.
QJsonArray McpTools::visibleRows(const QString &tableName, const QStringList &columns, const QString &where,
                                 const QVariantList &binds, const QString &user, const QString &order,
                                 OwnerCheck check) const
{
    const Table &table = m_rows.table(tableName);
    QVariantList all;
    const QString condition = visibleWhere(m_rows.access(), table, check == OwnerCheck::each, where, binds, user, all);
    return m_rows.readWhere(table, columns, condition, all, order);
}

QList<McpTools::Product> McpTools::products(const QString &user) const
{
    QList<Product> found;
    // The empty filter leaves the visibility test alone. Oldest first, with rowid to settle equal
    // times, keeps the order stable, and productArgument depends on it when two products match.
    const QJsonArray rows = visibleRows(u"products"_s, {u"id"_s, u"name"_s, u"slug"_s, u"icon"_s, u"github_repo"_s}, {},
                                        {}, user, u"created_at, rowid"_s);
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        found.append(
            {row.value(u"id"_s).toString(), row.value(u"name"_s).toString(), row.value(u"slug"_s).toString(), row});
    }
    return found;
}

// Settles which product a call is about. With the argument, it returns the match or throws;
// without it, a single product is taken as meant, no product is an error, and several give either
// nullopt or an error, as `requiredWhenMany` says.
std::optional<McpTools::Product> McpTools::productArgument(const QJsonObject &arguments, const QString &user,
                                                           bool requiredWhenMany) const
{
    const QList<Product> all = products(user);
    QStringList names;
    for (const Product &product : all)
        names.append(u"«%1» (%2)"_s.arg(product.name, product.slug));
    if (!arguments.contains(u"product"_s)) {
        // This is what makes the argument optional for an account with one product.
        if (all.size() == 1)
            return all.first();
        if (all.isEmpty())
            throw ToolError(u"La cuenta de Tavorn no tiene ningún producto todavía."_s);
        if (!requiredWhenMany)
            return std::nullopt;
        throw ToolError(u"La cuenta tiene varios productos: indica cuál en «product» (id, slug o nombre): %1."_s.arg(
            names.join(u", "_s)));
    }
    const QString wanted = trimmed(arguments, u"product"_s);
    // Parsing and rewriting the id in lower case lets an id typed in capitals match the stored
    // form.
    const auto id = Uuid::parse(wanted);
    for (const Product &product : all) {
        // The slug must match exactly, while the name ignores case. The three tests are made
        // product by product, so the oldest product that matches in any way wins.
        if ((id && Uuid::lower(*id) == product.id) || product.slug == wanted
            || product.name.compare(wanted, Qt::CaseInsensitive) == 0) {
            return product;
        }
    }
    throw ToolError(u"No encuentro el producto %1 en tu cuenta. Tus productos son: %2."_s.arg(
        quoted(wanted), names.isEmpty() ? u"ninguno"_s : names.join(u", "_s)));
}

McpTools::Product McpTools::product(const QJsonObject &arguments, const QString &user) const
{
    // With `true`, productArgument either returns a product or throws, so there is a value to
    // dereference.
    return *productArgument(arguments, user, true);
}

// Accepts an id or a code such as S-7. Anything else leaves `where` empty, skips the query and
// ends in the same "not found" sentence as a page that is missing.
QJsonObject McpTools::page(const QString &reference, const std::optional<Product> &product, const QString &user) const
{
    // Nine digits at most keep the number, up to 999999999, well inside what toLongLong can hold.
    static const QRegularExpression code(u"^([A-Za-z])-([0-9]{1,9})$"_s);
    const QString wanted = Text::trimWhitespace(reference);
    QString where;
    QVariantList binds;
    bool byID = false;
    if (const auto id = Uuid::parse(wanted)) {
        byID = true;
        where = u"id = ?"_s;
        binds.append(Uuid::lower(*id));
    } else if (const QRegularExpressionMatch match = code.match(wanted); match.hasMatch()) {
        // For S-7 the captures are "S" and "7": the letter is turned into its kind and the
        // condition looks for that kind with number 7. The pattern guarantees one letter, so at(0)
        // is valid.
        const PageKindWords *kind = PageVocabulary::kindWithPrefix(match.captured(1).at(0));
        where = u"kind = ? AND number = ?"_s;
        binds.append(kind ? kind->kind : QString());
        binds.append(match.captured(2).toLongLong());
    }
    if (!where.isEmpty() && product) {
        where += u" AND product_id = ?"_s;
        // Applies to ids as well: the id of a page in another of the user's products is not found
        // when a product is given.
        binds.append(product->id);
    }
    // By id, or by code within one product, the index finds the page itself.
    const OwnerCheck check = byID || product ? OwnerCheck::each : OwnerCheck::listing;
    const QJsonArray rows
        = where.isEmpty() ? QJsonArray() : visibleRows(u"pages"_s, fullColumns, where, binds, user, u"rowid"_s, check);
    // Without a product, S-7 may exist in two of them. Taking the first would let update_page or
    // add_comment write to a page the caller did not mean.
    if (rows.size() > 1) {
        throw ToolError(
            u"El código %1 está en varios de tus productos: indica cuál en «product»."_s.arg(quoted(wanted)));
    }
    if (rows.isEmpty()) {
        // The same sentence whether the page is missing or someone else's.
        throw ToolError(u"No encuentro la página %1 en tus productos. Nómbrala por su id o por su código (S-7), tal "
                        "como los da list_pages."_s.arg(quoted(wanted)));
    }
    return rows.first().toObject();
}

// Turns a mix of ids and codes into ids, all within one product and in the order given. The same
// page named twice, once as S-7 and once by its id, ends up in the list once. One reference that
// cannot be found throws, so the whole list is refused.
QJsonArray McpTools::pageReferences(const QJsonArray &references, const Product &product, const QString &user) const
{
    QJsonArray ids;
    for (const QJsonValue &reference : references) {
        const QJsonValue id = page(reference.toString(), product, user).value(u"id"_s);
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QJsonObject McpTools::written(const QJsonObject &params, const AgentAccess &access)
{
    // The user owns the write, and the agent's name goes along as its author.
    const HttpResponse answer = m_procedures.writePage(params, access.userID, PageAuthor{access.agent});
    // Parsed before the status is tested because a failure is explained in the JSON body too.
    const QJsonObject body = QJsonDocument::fromJson(answer.body).object();
    if (answer.status != 200) {
        // Prefers `details` and falls back to `message` when there are none.
        const QString why = body.value(u"details"_s).toString(body.value(u"message"_s).toString());
        throw ToolError(u"Tavorn no ha podido guardar la página: %1."_s.arg(why));
    }
    return body;
}

QJsonObject McpTools::documentationGuide() const
{
    return QJsonObject{{"guide", McpCatalog::documentationGuide()}};
}

QJsonObject McpTools::productSummary(const QJsonObject &arguments, const AgentAccess &access) const
{
    // Passing false turns "several products" into a list to choose from instead of an error.
    const std::optional<Product> chosen = productArgument(arguments, access.userID, false);
    if (!chosen) {
        QJsonArray list;
        for (const Product &product : products(access.userID))
            list.append(productBrief(product.row));
        return QJsonObject{{"products", list},
                           {"message", u"La cuenta tiene varios productos: llama de nuevo con «product»."_s}};
    }
    // One read serves the counts, the areas, the overview and the recent pages below, so they all
    // describe the same moment.
    const QJsonArray rows = visibleRows(u"pages"_s, briefColumns, u"product_id = ?"_s, {chosen->id}, access.userID);
    QJsonObject byKind;
    QMap<QString, int> areas;
    QList<QJsonObject> pages;
    QJsonValue overview = QJsonValue::Null;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        pages.append(row);
        const QString kind = row.value(u"kind"_s).toString();
        const QString status = row.value(u"status"_s).toString();
        // Values taken from a QJsonObject are copies, so the counts are taken out, raised and put
        // back at both levels. Three pages of one kind, two in status a and one in status b, end
        // as total 3 with by_status a: 2, b: 1.
        QJsonObject counts = byKind.value(kind).toObject();
        counts.insert(u"total"_s, counts.value(u"total"_s).toInt() + 1);
        QJsonObject statuses = counts.value(u"by_status"_s).toObject();
        statuses.insert(status, statuses.value(status).toInt() + 1);
        counts.insert(u"by_status"_s, statuses);
        byKind.insert(kind, counts);
        // A null area reads as an empty string and is left out, so the area counts can add up to
        // less than page_count.
        if (const QString area = row.value(u"area"_s).toString(); !area.isEmpty())
            ++areas[area];
        // The isNull test keeps the first page that matches; later ones with the same title do not
        // replace it.
        if (overview.isNull() && kind == u"doc"
            && row.value(u"title"_s).toString().compare(u"Visión general"_s, Qt::CaseInsensitive) == 0) {
            overview = QJsonObject{{"id", row.value(u"id"_s)}, {"code", codeOf(row)}, {"title", row.value(u"title"_s)}};
        }
    }
    QJsonArray areaList;
    for (auto it = areas.begin(); it != areas.end(); ++it)
        areaList.append(QJsonObject{{"name", it.key()}, {"pages", it.value()}});
    // Newest first. The times are compared as text, which gives the order in time as long as they
    // are all written in one fixed format.
    std::sort(pages.begin(), pages.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"edited_at"_s).toString() > b.value(u"edited_at"_s).toString();
    });
    QJsonArray recent;
    // mid() stops at the end of the list, so fewer than ten pages need no special case.
    for (const QJsonObject &row : pages.mid(0, 10))
        recent.append(brief(row));
    QJsonArray insights;
    for (const QJsonValue &value :
         visibleRows(u"pm_insights"_s, {u"id"_s, u"kind"_s, u"title"_s}, u"product_id = ? AND status = 'open'"_s,
                     {chosen->id}, access.userID, u"created_at"_s)) {
        insights.append(value);
    }
    // Only the number of comments is wanted, so rowids are enough. The subquery narrows them to
    // the product, and the visibility test on the comments themselves still applies.
    const qsizetype openComments
        = visibleRowids(u"pm_comments"_s,
                        u"status = 'open' AND page_id IN (SELECT id FROM pages WHERE product_id = ?)"_s, {chosen->id},
                        access.userID)
              .size();
    return QJsonObject{{"product", productBrief(chosen->row)},
                       {"access", QJsonObject{{"agent", access.agent}, {"can_write", access.canWrite}}},
                       {"page_count", rows.size()},
                       {"pages_by_kind", byKind},
                       {"areas", areaList},
                       {"overview", overview},
                       {"recently_edited", recent},
                       {"open_insights", insights},
                       {"open_comments", openComments}};
}

// Kind, status and area are filtered in SQL; the search, the order and the limit are applied
// afterwards in memory.
QJsonObject McpTools::listPages(const QJsonObject &arguments, const AgentAccess &access) const
{
    const Product chosen = product(arguments, access.userID);
    QString where = u"product_id = ?"_s;
    QVariantList binds{chosen.id};
    // The column names come from this fixed pair, which is why they may be joined into the SQL,
    // while their values are bound. An unknown kind or status is no error here: it just matches no
    // page.
    for (const QString &column : {u"kind"_s, u"status"_s}) {
        if (arguments.contains(column)) {
            where += u" AND "_s + column + u" = ?"_s;
            binds.append(arguments.value(column).toString());
        }
    }
    if (arguments.contains(u"area"_s)) {
        where += u" AND area = ?"_s;
        binds.append(trimmed(arguments, u"area"_s));
    }
    QList<QJsonObject> pages;
    // The search text and the titles go through the same folding, so they are compared in the same
    // form. A blank search lets every page through.
    const QString search = Text::fold(trimmed(arguments, u"search"_s));
    for (const QJsonValue &value : visibleRows(u"pages"_s, briefColumns, where, binds, access.userID)) {
        const QJsonObject row = value.toObject();
        if (search.isEmpty() || Text::fold(row.value(u"title"_s).toString()).contains(search))
            pages.append(row);
    }
    // Pages follow the order in which the vocabulary lists its kinds, not the alphabet.
    const QStringList kinds = PageVocabulary::kindNames();
    std::sort(pages.begin(), pages.end(), [&](const QJsonObject &a, const QJsonObject &b) {
        const auto key = [&](const QJsonObject &row) {
            // Compared from left to right: kind, then number, then title. LLONG_MAX puts pages
            // without a number after the numbered ones of their kind, where the title orders them.
            return std::tuple(kinds.indexOf(row.value(u"kind"_s).toString()), numberOf(row).value_or(LLONG_MAX),
                              row.value(u"title"_s).toString());
        };
        return key(a) < key(b);
    });
    // A limit that is missing or not a number counts as 200.
    const qsizetype limit = arguments.value(u"limit"_s).toInt(200);
    QJsonArray list;
    for (const QJsonObject &row : pages.mid(0, limit))
        list.append(brief(row));
    // `total` is counted before the cut: 250 matches with a limit of 200 give 200 pages, total 250
    // and truncated true.
    return QJsonObject{{"product", productBrief(chosen.row)},
                       {"pages", list},
                       {"total", pages.size()},
                       {"truncated", pages.size() > limit}};
}

QJsonObject McpTools::getPage(const QJsonObject &arguments, const AgentAccess &access) const
{
    // Without a product the page is searched for in all of the user's products. productArgument is
    // called only when the argument is there, so it returns a match or throws, and its nullopt
    // case does not arise.
    const std::optional<Product> scope
        = arguments.contains(u"product"_s) ? productArgument(arguments, access.userID, false) : std::nullopt;
    const QJsonObject row = page(arguments.value(u"page"_s).toString(), scope, access.userID);
    // The brief with the text, the product and the slug: the row read
    // without its number and position, which the code stands for.
    QJsonObject result = row;
    result.remove(u"number"_s);
    result.remove(u"position"_s);
    // Computed from `row`, because `result` has already lost the number that codeOf needs.
    result.insert(u"code"_s, codeOf(row));
    QJsonArray related;
    const QJsonArray relatedIDs = row.value(u"related"_s).toArray();
    if (!relatedIDs.isEmpty()) {
        QStringList marks;
        QVariantList binds;
        for (const QJsonValue &id : relatedIDs) {
            // One question mark for each id: three related pages make `id IN (?,?,?)`.
            marks.append(u"?"_s);
            binds.append(id.toString());
        }
        // A related id whose page is gone or not visible drops out without an error. The pages
        // come in the order the query returns them, which need not be the stored one.
        for (const QJsonValue &value : visibleRows(u"pages"_s, briefColumns, u"id IN ("_s + marks.join(u',') + u')',
                                                   binds, access.userID, {}, OwnerCheck::each)) {
            const QJsonObject other = value.toObject();
            related.append(QJsonObject{{"id", other.value(u"id"_s)},
                                       {"code", codeOf(other)},
                                       {"title", other.value(u"title"_s)},
                                       {"kind", other.value(u"kind"_s)}});
        }
    }
    result.insert(u"related"_s, related);
    // A comment belongs to whoever owns its page, and this page was found
    // among the user's: its comments need no owner check of their own.
    static const QStringList commentColumns{u"id"_s, u"quote"_s, u"body"_s, u"created_at"_s};
    result.insert(u"open_comments"_s,
                  m_rows.readWhere(m_rows.table(u"pm_comments"_s), commentColumns, u"page_id = ? AND status = 'open'"_s,
                                   {row.value(u"id"_s).toString()}, u"created_at"_s));
    return result;
}

// Every argument is resolved and checked before the write, so a ToolError about any of them leaves
// nothing half made.
QJsonObject McpTools::createPage(const QJsonObject &arguments, const AgentAccess &access)
{
    const Product chosen = product(arguments, access.userID);
    const QString title = trimmed(arguments, u"title"_s);
    if (title.isEmpty())
        throw ToolError(u"El título no puede estar vacío."_s);
    const PageKindWords &kind = kindWords(arguments.value(u"kind"_s).toString());
    // The kind's first status stands in only when none is given; one that is given must be in the
    // kind's list.
    const QString status = arguments.value(u"status"_s).toString(kind.initialStatus);
    checkStatus(kind, status);
    const QString content = arguments.value(u"content"_s).toString();
    checkContentSize(content);
    QJsonValue parent = QJsonValue::Null;
    // Looked up within the chosen product, so a page of another product cannot become the parent.
    if (arguments.contains(u"parent"_s))
        parent = page(arguments.value(u"parent"_s).toString(), chosen, access.userID).value(u"id"_s);
    const QJsonArray related = pageReferences(arguments.value(u"related"_s).toArray(), chosen, access.userID);

    // A second create of the same page (a retry after a lost answer) would
    // leave two: the AI is sent to update_page instead.
    double position = 0;
    // The loop does two jobs: it finds the highest position in use and looks for a page that is
    // the same.
    for (const QJsonValue &value :
         visibleRows(u"pages"_s, briefColumns, u"product_id = ?"_s, {chosen.id}, access.userID)) {
        const QJsonObject row = value.toObject();
        position = std::max(position, row.value(u"position"_s).toDouble());
        // The same means equal kind and equal title, ignoring case. Two pages titled "Pagos" can
        // stand side by side if their kinds differ.
        if (row.value(u"kind"_s).toString() == kind.kind
            && row.value(u"title"_s).toString().compare(title, Qt::CaseInsensitive) == 0) {
            throw ToolError(u"Ya hay una página %1 de tipo %2 en este producto (id %3): cámbiala con update_page en "
                            "lugar de crear otra."_s.arg(shown(row), kind.kind, row.value(u"id"_s).toString()));
        }
    }
    // The page goes last: with 4 as the highest position it gets 5, and the first page of an empty
    // product gets 1. The base time is null because there is no earlier version to start from.
    const QJsonObject params{{"p_id", Uuid::lower(QUuid::createUuid())},
                             {"p_product_id", chosen.id},
                             {"p_parent_id", parent},
                             {"p_title", title},
                             {"p_content", content},
                             {"p_kind", kind.kind},
                             {"p_status", status},
                             {"p_area", areaValue(trimmed(arguments, u"area"_s))},
                             {"p_related", related},
                             {"p_position", position + 1},
                             {"p_edited_at", m_clock.timestamp()},
                             {"p_base_edited_at", QJsonValue::Null}};
    const QJsonObject row = written(params, access);
    return QJsonObject{{"page", brief(row)},
                       {"message", u"Creada la página %1 en «%2»."_s.arg(shown(row), chosen.name)}};
}

// The write takes a whole page, so fields not named in the arguments are copied from the page as
// it stands. Parent and position cannot be changed here and are passed on as read.
QJsonObject McpTools::updatePage(const QJsonObject &arguments, const AgentAccess &access)
{
    static const QStringList changeable{u"title"_s, u"content"_s, u"kind"_s, u"status"_s, u"area"_s, u"related"_s};
    // A call that names nothing to change is refused; otherwise it would write the same page again
    // with a new edit time.
    if (std::none_of(changeable.begin(), changeable.end(), [&](const QString &key) { return arguments.contains(key); }))
        throw ToolError(u"Indica qué cambiar: %1."_s.arg(changeable.join(u", "_s)));
    const std::optional<Product> scope
        = arguments.contains(u"product"_s) ? productArgument(arguments, access.userID, false) : std::nullopt;
    const QJsonObject current = page(arguments.value(u"page"_s).toString(), scope, access.userID);
    // The id alone is enough, since page() uses nothing else of the product when it looks up the
    // related pages.
    Product owner{current.value(u"product_id"_s).toString(), {}, {}, {}};

    // Leaving the title out keeps the old one, but sending a blank one is an error, caught by the
    // test below.
    const QString title
        = arguments.contains(u"title"_s) ? trimmed(arguments, u"title"_s) : current.value(u"title"_s).toString();
    if (title.isEmpty())
        throw ToolError(u"El título no puede estar vacío."_s);
    // An empty string is a value of its own and clears the text; only a missing or non-string
    // argument keeps the old one.
    const QString content = arguments.value(u"content"_s).toString(current.value(u"content"_s).toString());
    checkContentSize(content);
    const QString oldKind = current.value(u"kind"_s).toString();
    const PageKindWords &kind = kindWords(arguments.value(u"kind"_s).toString(oldKind));
    QString status = current.value(u"status"_s).toString();
    if (arguments.contains(u"status"_s)) {
        status = arguments.value(u"status"_s).toString();
        // Checked against the new kind when the call changes both, so kind and status can move
        // together in one call.
        checkStatus(kind, status);
    } else if (kind.kind != oldKind && !kind.statuses.contains(status)) {
        // Reached when the kind changes, no status is given and the new kind lacks the old status.
        // If the new kind has it too, the page keeps it.
        status = kind.initialStatus;
    }
    const QJsonValue area
        = arguments.contains(u"area"_s) ? areaValue(trimmed(arguments, u"area"_s)) : current.value(u"area"_s);
    // The list given replaces the old one rather than adding to it, so an empty array removes all
    // the relations.
    const QJsonValue related = arguments.contains(u"related"_s)
        ? QJsonValue(pageReferences(arguments.value(u"related"_s).toArray(), owner, access.userID))
        : current.value(u"related"_s);
    // p_base_edited_at carries the edit time read with `current`, that is, the version the
    // unchanged fields were copied from. The new edit time must not take its place.
    const QJsonObject params{{"p_id", current.value(u"id"_s)},
                             {"p_product_id", current.value(u"product_id"_s)},
                             {"p_parent_id", current.value(u"parent_id"_s)},
                             {"p_title", title},
                             {"p_content", content},
                             {"p_kind", kind.kind},
                             {"p_status", status},
                             {"p_area", area},
                             {"p_related", related},
                             {"p_position", current.value(u"position"_s)},
                             {"p_edited_at", m_clock.timestamp()},
                             {"p_base_edited_at", current.value(u"edited_at"_s)}};
    const QJsonObject row = written(params, access);
    // Only title and text count here: a change of status, kind, area or relations alone reports
    // false.
    const bool textChanged
        = title != current.value(u"title"_s).toString() || content != current.value(u"content"_s).toString();
    return QJsonObject{{"page", brief(row)},
                       {"previous_version_kept", textChanged},
                       {"message", u"Actualizada la página %1."_s.arg(shown(row))}};
}

QJsonObject McpTools::addComment(const QJsonObject &arguments, const AgentAccess &access)
{
    const std::optional<Product> scope
        = arguments.contains(u"product"_s) ? productArgument(arguments, access.userID, false) : std::nullopt;
    const QJsonObject row = page(arguments.value(u"page"_s).toString(), scope, access.userID);
    const QString quote = trimmed(arguments, u"quote"_s);
    const QString body = trimmed(arguments, u"body"_s);
    if (quote.isEmpty() || body.isEmpty())
        throw ToolError(u"«quote» y «body» no pueden estar vacíos."_s);
    // The match is exact, including case and inner spaces; just the ends of the quote were
    // trimmed.
    if (!row.value(u"content"_s).toString().contains(quote)) {
        throw ToolError(u"La cita no está en el texto de la página %1: copia en «quote» una frase exacta del texto que "
                        "da get_page."_s.arg(shown(row)));
    }
    const QString pageID = row.value(u"id"_s).toString();
    const QJsonObject pageRef{{"id", pageID}, {"code", codeOf(row)}, {"title", row.value(u"title"_s)}};
    const QStringList columns{u"id"_s, u"quote"_s, u"body"_s, u"status"_s, u"created_at"_s};
    // A repeated call, such as a retry, gets the comment that is already there. Only open ones
    // count, so the same words can be added again once the earlier comment is no longer open.
    const QJsonArray same
        = visibleRows(u"pm_comments"_s, columns, u"page_id = ? AND status = 'open' AND quote = ? AND body = ?"_s,
                      {pageID, quote, body}, access.userID, {}, OwnerCheck::each);
    if (!same.isEmpty())
        return QJsonObject{{"comment", same.first()}, {"page", pageRef}, {"message", u"Ese comentario ya estaba."_s}};
    const Table &comments = m_rows.table(u"pm_comments"_s);
    Database::Transaction transaction(m_db);
    const QList<qint64> rowids
        = m_rows.insert(comments, {QJsonObject{{"page_id", pageID}, {"quote", quote}, {"body", body}}}, access.userID);
    // Read back because the insert supplies only the page, the quote and the body, while the
    // answer also shows the id, the status and the creation time.
    const QJsonArray inserted = m_rows.read(comments, rowids, columns);
    transaction.commit();
    return QJsonObject{{"comment", inserted.first()},
                       {"page", pageRef},
                       {"message", u"Comentario añadido a la página %1."_s.arg(shown(row))}};
}

QJsonObject McpTools::setInsights(const QJsonObject &arguments, const AgentAccess &access)
{
    const Product chosen = product(arguments, access.userID);
    // Starts with the titles already open and grows with each insight accepted. It therefore
    // catches repeats within the call too, and its size at the end is the open_insights figure.
    QSet<QString> openTitles;
    for (const QJsonValue &value : visibleRows(u"pm_insights"_s, {u"title"_s}, u"product_id = ? AND status = 'open'"_s,
                                               {chosen.id}, access.userID)) {
        openTitles.insert(value.toObject().value(u"title"_s).toString());
    }
    QList<QJsonObject> rows;
    QJsonArray skipped;
    // The loop only collects rows, and the insert comes after it, so one bad insight throws before
    // any is stored. With A open and A, B, B sent, B is created once, A and B are listed as
    // skipped, and open_insights is 2.
    for (const QJsonValue &value : arguments.value(u"insights"_s).toArray()) {
        const QJsonObject insight = value.toObject();
        QJsonObject row{{"product_id", chosen.id}, {"kind", insight.value(u"kind"_s)}};
        for (const QString &key : {u"title"_s, u"reason"_s, u"action_label"_s, u"action_prompt"_s}) {
            const QString text = trimmed(insight, key);
            // Comes before the test for open titles, so even an insight that would be skipped must
            // be complete.
            if (text.isEmpty())
                throw ToolError(u"«%1» de un aviso no puede estar vacío."_s.arg(key));
            row.insert(key, text);
        }
        if (insight.contains(u"page"_s))
            row.insert(u"page_id"_s, page(insight.value(u"page"_s).toString(), chosen, access.userID).value(u"id"_s));
        const QString title = row.value(u"title"_s).toString();
        // Titles are compared exactly, case included, unlike the page titles in createPage.
        if (openTitles.contains(title)) {
            skipped.append(title);
            continue;
        }
        openTitles.insert(title);
        rows.append(row);
    }
    const Table &insights = m_rows.table(u"pm_insights"_s);
    QJsonArray created;
    // When everything was skipped there is nothing to insert, and `created` stays an empty array.
    if (!rows.isEmpty()) {
        Database::Transaction transaction(m_db);
        const QList<qint64> rowids = m_rows.insert(insights, rows, access.userID);
        // Read inside the same transaction, before the commit, to return the ids and statuses that
        // the rows built above do not hold.
        created = m_rows.read(insights, rowids, {u"id"_s, u"kind"_s, u"title"_s, u"page_id"_s, u"status"_s});
        transaction.commit();
    }
    return QJsonObject{{"created", created},
                       {"skipped_as_already_open", skipped},
                       {"open_insights", openTitles.size()},
                       {"message", u"%1 avisos nuevos en «%2»."_s.arg(created.size()).arg(chosen.name)}};
}

} // namespace tavorn::devbackend
