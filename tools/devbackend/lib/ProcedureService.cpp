#include "ProcedureService.h"

#include "ApiFailure.h"
#include "Credentials.h"
#include "RestService.h"
#include "RowCodec.h"

#include "platform/Text.h"
#include "platform/Uuid.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <limits>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

namespace {

QJsonObject paramsOf(const HttpRequest &request)
{
    if (request.body.trimmed().isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    if (!document.isObject())
        throw ApiFailure(postgrestError(400, u"PGRST102"_s, u"Empty or invalid json"_s));
    return document.object();
}

[[noreturn]] void refused(const QString &table, bool signedIn)
{
    throw ApiFailure(postgrestError(signedIn ? 403 : 401, u"42501"_s,
                                    u"new row violates row-level security policy for table \"%1\""_s.arg(table)));
}

QString slugOf(const QString &title)
{
    QString slug;
    bool hyphen = false;
    for (const QChar c : Text::fold(title)) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            slug.append(c);
            hyphen = false;
        } else if (!slug.isEmpty() && !hyphen) {
            slug.append(u'-');
            hyphen = true;
        }
    }
    while (slug.endsWith(u'-'))
        slug.chop(1);
    slug.truncate(40);
    while (slug.endsWith(u'-'))
        slug.chop(1);
    return slug.isEmpty() ? u"pagina"_s : slug;
}

// A text parameter: absent or null gives `fallback`; any other type is
// refused, as Postgres refuses it for a text argument.
QString textParam(const QJsonObject &params, const QString &key, const QString &fallback = QString())
{
    const QJsonValue value = params.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString()) {
        throw ApiFailure(postgrestError(400, u"22P02"_s, u"invalid input syntax for type text: %1"_s.arg(key),
                                        u"%1 must be a text"_s.arg(key)));
    }
    return value.toString();
}

} // namespace

HttpResponse ProcedureService::handle(const HttpRequest &request, const QString &function,
                                      const std::optional<QString> &user)
{
    if (request.method != QLatin1String("POST"))
        return postgrestError(405, u"PGRST101"_s, u"Only POST is allowed for this function"_s);
    const QJsonObject params = paramsOf(request);
    if (function == QLatin1String("sync_page")) {
        if (!user)
            refused(u"pages"_s, false);
        return writePage(params, *user, {});
    }
    if (function == QLatin1String("create_access_token")) {
        if (!user)
            refused(u"access_tokens"_s, false);
        return createAccessToken(request, params, *user);
    }
    return postgrestError(404, u"PGRST202"_s,
                          u"Could not find the function public.%1 in the schema cache"_s.arg(function.left(80)));
}

// The title's slug, or the first "<slug>-N" no other page of the product
// has. One query finds every slug taken among the candidates.
QString ProcedureService::uniqueSlug(const QString &productID, const QString &pageID, const QString &title)
{
    const QString base = slugOf(title); // letters, digits and '-': nothing GLOB reads specially
    // The range keeps the lookup on the (product_id, slug) index: "<base>"
    // and "<base>-<digits>" sort inside it (':' follows the digits). Other
    // slugs in the range match no candidate below; a GLOB to leave them out
    // would have SQLite compile the statement again on every call.
    Statement taken
        = m_db.prepare(u"SELECT slug FROM pages WHERE product_id = ? AND slug >= ? AND slug < ? AND id <> ?"_s);
    taken.bindAll({productID, base, base + u"-:"_s, pageID});
    QSet<QString> used;
    while (taken.next())
        used.insert(taken.value(0).toString());
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        if (!used.contains(candidate))
            return candidate;
    }
}

// Writes the page as sent, by id, and answers the stored row. The server
// sets edited_at (with microseconds), the slug from the title and, for a new
// page, the next number of its kind in the product. The text a write
// replaces is kept as a version when an agent writes, and when the user's
// edit began from an older copy than the stored one (someone else wrote the
// page meanwhile): the edit wins and the other text stays in the history.
HttpResponse ProcedureService::writePage(const QJsonObject &params, const QString &user, const PageAuthor &author)
{
    const Table &pages = m_rows.table(u"pages"_s);
    const auto column = [&](const char *name) -> const Column & { return *pages.column(QString::fromLatin1(name)); };
    const QVariant id = RowCodec::fromJson(column("id"), params.value(u"p_id"_s));
    const QVariant productID = RowCodec::fromJson(column("product_id"), params.value(u"p_product_id"_s));
    if (id.isNull() || productID.isNull()) {
        return postgrestError(400, u"22023"_s, u"p_id and p_product_id are required"_s);
    }
    if (const auto failing = m_failingPages.constFind(id.toString()); failing != m_failingPages.constEnd())
        return postgrestError(*failing, u"P0001"_s, u"page refused by the test script"_s);
    const QString kind = textParam(params, u"p_kind"_s, u"doc"_s);
    if (!column("kind").allowed.contains(kind)) {
        return postgrestError(400, u"23514"_s,
                              u"new row for relation \"pages\" violates check constraint \"pages_kind_check\""_s,
                              u"kind must be one of: "_s + column("kind").allowed.join(u", "_s));
    }
    const QString title = textParam(params, u"p_title"_s);
    const QString content = textParam(params, u"p_content"_s);
    const QString status = textParam(params, u"p_status"_s, u"draft"_s);
    const QJsonValue related = params.value(u"p_related"_s);
    const QJsonValue position = params.value(u"p_position"_s);

    Database::Transaction transaction(m_db);
    QVariantList binds;
    const QString visible = m_rows.access().visibleRow(pages, user, binds);
    Statement existing = m_db.prepare(u"SELECT rowid, title, number, kind, ("_s + visible
                                      + u"), content, edited_at, product_id, parent_id FROM pages WHERE id = ?"_s);
    binds.append(id);
    existing.bindAll(binds);
    const bool exists = existing.next();
    const QString oldTitle = exists ? existing.value(1).toString() : QString();
    const QVariant oldNumber = exists ? existing.value(2) : QVariant();
    const QString oldKind = exists ? existing.value(3).toString() : QString();
    const bool visibleToUser = exists && existing.value(4).toLongLong() != 0;
    const QString oldContent = exists ? existing.value(5).toString() : QString();
    const QString oldEditedAt = exists ? existing.value(6).toString() : QString();
    const QVariant oldProductID = exists ? existing.value(7) : QVariant();
    const QVariant oldParentID = exists ? existing.value(8) : QVariant();
    // A statement still stepped when the transaction commits keeps SQLite's
    // automatic checkpoint from running, and the write-ahead log then grows
    // with every write.
    existing.reset();
    if (exists && !visibleToUser)
        refused(u"pages"_s, true);
    if (!m_rows.access().mayOwn(pages, user, productID))
        refused(u"pages"_s, true);

    QJsonObject values{{"product_id", params.value(u"p_product_id"_s)},
                       {"parent_id", params.value(u"p_parent_id"_s)},
                       {"title", title},
                       {"content", content},
                       {"kind", kind},
                       {"status", status},
                       {"area", params.value(u"p_area"_s)},
                       {"related", related.isUndefined() || related.isNull() ? QJsonValue(QJsonArray()) : related},
                       {"position", position.isUndefined() || position.isNull() ? QJsonValue(0) : position},
                       {"written_by", author.agent ? QJsonValue(*author.agent) : QJsonValue(QJsonValue::Null)}};
    if (exists) {
        // What stays as it was is not set again: each column set rewrites
        // the index entries it is part of, and the product was checked above.
        if (oldProductID == productID)
            values.remove(u"product_id"_s);
        if (oldParentID == RowCodec::fromJson(column("parent_id"), params.value(u"p_parent_id"_s)))
            values.remove(u"parent_id"_s);
        if (oldKind == kind)
            values.remove(u"kind"_s);
    }
    const QJsonObject rewrite = m_rewrites.take(id.toString());
    for (auto it = rewrite.begin(); it != rewrite.end(); ++it)
        values.insert(it.key(), it.value());
    const QString now = m_clock.timestamp();
    values.insert(u"edited_at"_s, now);
    const QString idText = id.toString();
    const QString productText = productID.toString();
    const bool retitled = !exists || oldTitle != title;
    if (retitled)
        values.insert(u"slug"_s, uniqueSlug(productText, idText, title));
    const bool needsNumber = !exists || oldNumber.isNull() || oldKind != kind;
    if (needsNumber) {
        Statement highest = m_db.prepare(
            u"SELECT COALESCE(MAX(number), 0) + 1 FROM pages WHERE product_id = ? AND kind = ? AND id <> ?"
            " AND number <= 2147483647"_s); // a number stored out of range stops no one else's numbering
        highest.bindAll({productText, kind, idText});
        highest.next();
        const qint64 next = highest.value(0).toLongLong();
        if (next > std::numeric_limits<qint32>::max()) {
            return postgrestError(400, u"22003"_s, u"no page number left for kind %1 in this product"_s.arg(kind),
                                  u"the highest number is already %1"_s.arg(next - 1));
        }
        values.insert(u"number"_s, next);
    }

    QList<qint64> rowids;
    if (exists) {
        const QJsonValue base = params.value(u"p_base_edited_at"_s);
        const bool overwritesOther = base.isString() && base.toString() != oldEditedAt;
        const bool textChanges
            = oldTitle != values.value(u"title"_s).toString() || oldContent != values.value(u"content"_s).toString();
        if ((author.agent || overwritesOther) && textChanges)
            keepVersion(idText, oldTitle, oldContent, user);
        const RowFilter byID{u"id"_s, RowFilter::Op::Eq, {idText}};
        rowids = m_rows.update(pages, values, {byID}, user);
    } else {
        values.insert(u"id"_s, idText);
        values.insert(u"created_at"_s, now);
        rowids = m_rows.insert(pages, {values}, user);
    }
    const QJsonArray row = m_rows.read(pages, rowids, m_rows.selectedColumns(pages, std::nullopt));
    if (row.size() != 1)
        refused(u"pages"_s, true);
    transaction.commit();
    return HttpResponse::json(200, row.first().toObject());
}

void ProcedureService::keepVersion(const QString &pageID, const QString &title, const QString &content,
                                   const QString &user)
{
    m_rows.insert(m_rows.table(u"page_versions"_s),
                  {QJsonObject{{"page_id", pageID}, {"title", title}, {"content", content}}}, user);
}

HttpResponse ProcedureService::createAccessToken(const HttpRequest &, const QJsonObject &params, const QString &user)
{
    const Table &tokens = m_rows.table(u"access_tokens"_s);
    QString name = Text::trimWhitespace(params.value(u"token_name"_s).toString());
    if (name.isEmpty())
        name = u"Agente"_s;
    const QString token = u"tvn_"_s + Credentials::randomToken();
    const QJsonObject values{{"name", Text::leftGraphemes(name, 60)},
                             {"hint", token.left(8) + QString::fromUtf8("…") + token.right(4)},
                             {"token_hash", Credentials::sha256Hex(token.toUtf8())},
                             {"can_write", params.value(u"writable"_s).toBool(false)}};
    Database::Transaction transaction(m_db);
    const QList<qint64> rowids = m_rows.insert(tokens, {values}, user, true);
    const QJsonArray row = m_rows.read(tokens, rowids, {u"id"_s});
    transaction.commit();
    return HttpResponse::json(200, QJsonObject{{"id", row.first().toObject().value(u"id"_s)}, {"token", token}});
}

} // namespace tavorn::devbackend
