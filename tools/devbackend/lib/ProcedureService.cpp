#include "ProcedureService.h"

#include "ApiFailure.h"
#include "Credentials.h"
#include "RestService.h"
#include "RowCodec.h"

#include "platform/Text.h"
#include "platform/Uuid.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tavorn::devbackend {

namespace {

QJsonObject paramsOf(const HttpRequest &request)
{
    if (request.body.trimmed().isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    if (!document.isObject())
        throw ApiFailure(postgrestError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json")));
    return document.object();
}

[[noreturn]] void refused(const QString &table, bool signedIn)
{
    throw ApiFailure(postgrestError(signedIn ? 403 : 401, QStringLiteral("42501"),
                                    QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(table)));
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
    return slug.isEmpty() ? QStringLiteral("pagina") : slug;
}

const QStringList pageKinds{QStringLiteral("spec"), QStringLiteral("decision"), QStringLiteral("changelog"),
                            QStringLiteral("doc")};

} // namespace

HttpResponse ProcedureService::handle(const HttpRequest &request, const QString &function,
                                      const std::optional<QString> &user)
{
    if (request.method != QLatin1String("POST"))
        return postgrestError(405, QStringLiteral("PGRST101"), QStringLiteral("Only POST is allowed for this function"));
    const QJsonObject params = paramsOf(request);
    if (function == QLatin1String("sync_page")) {
        if (!user)
            refused(QStringLiteral("pages"), false);
        return syncPage(request, params, *user);
    }
    if (function == QLatin1String("create_access_token")) {
        if (!user)
            refused(QStringLiteral("access_tokens"), false);
        return createAccessToken(request, params, *user);
    }
    return postgrestError(404, QStringLiteral("PGRST202"),
                          QStringLiteral("Could not find the function public.%1 in the schema cache").arg(function.left(80)));
}

QString ProcedureService::uniqueSlug(const QString &productID, const QString &pageID, const QString &title)
{
    const QString base = slugOf(title);
    Statement taken = m_db.prepare(QStringLiteral("SELECT 1 FROM pages WHERE product_id = ? AND slug = ? AND id <> ?"));
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        taken.reset();
        taken.bindAll({productID, candidate, pageID});
        if (!taken.next())
            return candidate;
    }
}

// Writes the page as sent, by id, and answers the stored row. The server
// sets edited_at (with microseconds), the slug from the title and, for a new
// page, the next number of its kind in the product.
HttpResponse ProcedureService::syncPage(const HttpRequest &, const QJsonObject &params, const QString &user)
{
    const Table &pages = m_rows.table(QStringLiteral("pages"));
    const auto column = [&](const char *name) -> const Column & { return *pages.column(QString::fromLatin1(name)); };
    const QVariant id = RowCodec::fromJson(column("id"), params.value(QStringLiteral("p_id")));
    const QVariant productID = RowCodec::fromJson(column("product_id"), params.value(QStringLiteral("p_product_id")));
    if (id.isNull() || productID.isNull()) {
        return postgrestError(400, QStringLiteral("22023"), QStringLiteral("p_id and p_product_id are required"));
    }
    if (const auto failing = m_failingPages.constFind(id.toString()); failing != m_failingPages.constEnd())
        return postgrestError(*failing, QStringLiteral("P0001"), QStringLiteral("page refused by the test script"));
    const QString kind = params.value(QStringLiteral("p_kind")).toString(QStringLiteral("doc"));
    if (!pageKinds.contains(kind)) {
        return postgrestError(400, QStringLiteral("23514"),
                              QStringLiteral("new row for relation \"pages\" violates check constraint \"pages_kind_check\""));
    }
    const QString title = params.value(QStringLiteral("p_title")).toString();

    Database::Transaction transaction(m_db);
    QVariantList binds;
    const QString visible = RowAccess(m_db, m_rows.registry()).visible(pages, user, binds);
    Statement existing = m_db.prepare(QStringLiteral("SELECT rowid, title, number, kind, (") + visible
                                      + QStringLiteral(") FROM pages WHERE id = ?"));
    binds.append(id);
    existing.bindAll(binds);
    const bool exists = existing.next();
    if (exists && existing.value(4).toLongLong() == 0)
        refused(QStringLiteral("pages"), true);
    if (!RowAccess(m_db, m_rows.registry()).mayOwn(pages, user, productID))
        refused(QStringLiteral("pages"), true);

    QJsonObject values{{"product_id", params.value(QStringLiteral("p_product_id"))},
                       {"parent_id", params.value(QStringLiteral("p_parent_id"))},
                       {"title", title},
                       {"content", params.value(QStringLiteral("p_content")).toString()},
                       {"kind", kind},
                       {"status", params.value(QStringLiteral("p_status")).toString(QStringLiteral("draft"))},
                       {"area", params.value(QStringLiteral("p_area"))},
                       {"related", params.value(QStringLiteral("p_related")).isArray() ? params.value(QStringLiteral("p_related"))
                                                                                      : QJsonValue(QJsonArray())},
                       {"position", params.value(QStringLiteral("p_position")).toDouble()},
                       {"written_by", QJsonValue::Null}};
    const QJsonObject rewrite = m_rewrites.take(id.toString());
    for (auto it = rewrite.begin(); it != rewrite.end(); ++it)
        values.insert(it.key(), it.value());
    const QString now = m_clock.timestamp();
    values.insert(QStringLiteral("edited_at"), now);
    const QString idText = id.toString();
    const QString productText = productID.toString();
    const bool retitled = !exists || existing.value(1).toString() != title;
    if (retitled)
        values.insert(QStringLiteral("slug"), uniqueSlug(productText, idText, title));
    const bool needsNumber = !exists || existing.value(2).isNull() || existing.value(3).toString() != kind;
    if (needsNumber) {
        Statement highest = m_db.prepare(QStringLiteral(
            "SELECT COALESCE(MAX(number), 0) + 1 FROM pages WHERE product_id = ? AND kind = ? AND id <> ?"));
        highest.bindAll({productText, kind, idText});
        highest.next();
        values.insert(QStringLiteral("number"), highest.value(0).toLongLong());
    }

    QList<qint64> rowids;
    if (exists) {
        const RowFilter byID{QStringLiteral("id"), RowFilter::Op::Eq, {idText}};
        rowids = m_rows.update(pages, values, {byID}, user);
    } else {
        values.insert(QStringLiteral("id"), idText);
        values.insert(QStringLiteral("created_at"), now);
        rowids = m_rows.insert(pages, {values}, user);
    }
    const QJsonArray row = m_rows.read(pages, rowids, m_rows.selectedColumns(pages, std::nullopt));
    if (row.size() != 1)
        refused(QStringLiteral("pages"), true);
    transaction.commit();
    return HttpResponse::json(200, row.first().toObject());
}

HttpResponse ProcedureService::createAccessToken(const HttpRequest &, const QJsonObject &params, const QString &user)
{
    const Table &tokens = m_rows.table(QStringLiteral("access_tokens"));
    QString name = Text::trimWhitespace(params.value(QStringLiteral("token_name")).toString());
    if (name.isEmpty())
        name = QStringLiteral("Agente");
    const QString token = QStringLiteral("tvn_") + Credentials::randomToken();
    const QJsonObject values{{"name", Text::leftGraphemes(name, 60)},
                             {"hint", token.left(8) + QString::fromUtf8("…") + token.right(4)},
                             {"token_hash", Credentials::sha256Hex(token.toUtf8())},
                             {"can_write", params.value(QStringLiteral("writable")).toBool(false)}};
    Database::Transaction transaction(m_db);
    const QList<qint64> rowids = m_rows.insert(tokens, {values}, user, true);
    const QJsonArray row = m_rows.read(tokens, rowids, {QStringLiteral("id")});
    transaction.commit();
    return HttpResponse::json(200, QJsonObject{{"id", row.first().toObject().value(QStringLiteral("id"))}, {"token", token}});
}

} // namespace tavorn::devbackend
