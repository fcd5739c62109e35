/*
 * Turns a table request into calls on the row store and shapes the result for the client. handle()
 * finds the table and picks the method; reads go straight to an answer, while writes parse the
 * query and any body first, then work inside a transaction. A write is committed only once its
 * answer is known to be a success, so asking for a single object and matching another number of
 * rows leaves it uncommitted. Errors are either returned as responses or thrown as ApiFailure.
 */
#include "RestService.h"

#include "ApiFailure.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

namespace {

bool wantsRepresentation(const HttpRequest &request)
{
    // The header may hold several comma-separated preferences, so each is trimmed before an exact,
    // case-sensitive comparison.
    for (const QByteArray &preference : request.header("prefer").split(',')) {
        if (preference.trimmed() == "return=representation")
            return true;
    }
    return false;
}

QJsonDocument jsonBody(const HttpRequest &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    // An empty body fails to parse and is refused here as well.
    if (error.error != QJsonParseError::NoError || document.isNull()) {
        throw ApiFailure(postgrestError(400, u"PGRST102"_s, u"Empty or invalid json"_s));
    }
    return document;
}

HttpResponse singularMismatch(qsizetype count)
{
    return postgrestError(406, u"PGRST116"_s, u"JSON object requested, multiple (or no) rows returned"_s,
                          u"The result contains %1 rows"_s.arg(count));
}

} // namespace

bool RestService::wantsObject(const HttpRequest &request)
{
    // A substring test, so the type is also found beside other types or parameters.
    return request.header("accept").contains("application/vnd.pgrst.object+json");
}

HttpResponse RestService::rowsAnswer(const HttpRequest &request, int status, const QJsonArray &rows)
{
    if (wantsObject(request)) {
        if (rows.size() != 1)
            return singularMismatch(rows.size());
        HttpResponse response = HttpResponse::json(status, rows.first().toObject());
        // Drops the headers json() set, so the object type is the only Content-Type sent.
        response.headers.clear();
        response.headers.append(
            QPair<QByteArray, QByteArray>("Content-Type", "application/vnd.pgrst.object+json; charset=utf-8"));
        return response;
    }
    return HttpResponse::json(status, QJsonDocument(rows));
}

HttpResponse RestService::handle(const HttpRequest &request, const QString &tableName,
                                 const std::optional<QString> &user)
{
    const Table &table = m_rows.table(tableName);
    // HEAD runs the same query and builds the same response as GET.
    if (request.method == QLatin1String("GET") || request.method == QLatin1String("HEAD"))
        return get(request, table, user);
    if (request.method == QLatin1String("POST"))
        return post(request, table, user);
    if (request.method == QLatin1String("PATCH"))
        return patch(request, table, user);
    if (request.method == QLatin1String("DELETE"))
        return remove(request, table, user);
    return postgrestError(405, u"PGRST117"_s, u"Unsupported HTTP method: %1"_s.arg(request.method));
}

HttpResponse RestService::get(const HttpRequest &request, const Table &table, const std::optional<QString> &user)
{
    const RowQuery query = RowQuery::parse(request.query);
    const QJsonArray rows = m_rows.select(table, query, user, m_maxRows);
    HttpResponse response = rowsAnswer(request, 200, rows);
    const qint64 first = query.offset.value_or(0);
    response.withHeader("Content-Range",
                        rows.isEmpty()
                            ? QByteArray("*/*")
                            : QByteArray::number(first) + '-' + QByteArray::number(first + rows.size() - 1) + "/*");
    return response;
}

HttpResponse RestService::post(const HttpRequest &request, const Table &table, const std::optional<QString> &user)
{
    const RowQuery query = RowQuery::parse(request.query);
    // Resolved before the transaction starts, so the column list is settled before anything is
    // written.
    const QStringList columns = m_rows.selectedColumns(table, query.select);
    const QJsonDocument body = jsonBody(request);
    QList<QJsonObject> rows;
    if (body.isObject()) {
        rows.append(body.object());
    } else {
        // One element that is not an object refuses the whole array before any row is inserted.
        for (const QJsonValue &value : body.array()) {
            if (!value.isObject())
                throw ApiFailure(postgrestError(400, u"PGRST102"_s, u"All object keys must match"_s));
            rows.append(value.toObject());
        }
    }
    Database::Transaction transaction(m_db);
    const QList<qint64> rowids = m_rows.insert(table, rows, user);
    const QJsonArray written = m_rows.read(table, rowids, columns);
    if (wantsRepresentation(request)) {
        HttpResponse answer = rowsAnswer(request, 201, written);
        // rowsAnswer() turns into a 406 when one object was asked for and the count differs.
        // Posting two rows that way returns the error without committing either.
        if (answer.status == 201)
            transaction.commit();
        return answer;
    }
    // No rows are sent back on this path, so the single-object rule has to be checked here instead
    // of in rowsAnswer().
    if (wantsObject(request) && written.size() != 1)
        return singularMismatch(written.size());
    transaction.commit();
    return HttpResponse::empty(201);
}

HttpResponse RestService::patch(const HttpRequest &request, const Table &table, const std::optional<QString> &user)
{
    const RowQuery query = RowQuery::parse(request.query);
    const QStringList columns = m_rows.selectedColumns(table, query.select);
    const QJsonDocument body = jsonBody(request);
    // An array is refused: one set of values applies to all the rows the filters match.
    if (!body.isObject())
        throw ApiFailure(postgrestError(400, u"PGRST102"_s, u"Empty or invalid json"_s));
    Database::Transaction transaction(m_db);
    const QList<qint64> rowids = m_rows.update(table, body.object(), query.filters, user);
    if (wantsRepresentation(request)) {
        // Reads back by rowid and not by the filters, so a row still appears in the answer when
        // the update changed the very column it was filtered on.
        HttpResponse answer = rowsAnswer(request, 200, m_rows.read(table, rowids, columns));
        if (answer.status == 200)
            transaction.commit();
        return answer;
    }
    if (wantsObject(request) && rowids.size() != 1)
        return singularMismatch(rowids.size());
    transaction.commit();
    return HttpResponse::empty(204);
}

HttpResponse RestService::remove(const HttpRequest &request, const Table &table, const std::optional<QString> &user)
{
    const RowQuery query = RowQuery::parse(request.query);
    const QStringList columns = m_rows.selectedColumns(table, query.select);
    Database::Transaction transaction(m_db);
    // The rows to answer with come from the removal itself, since they can't be read from the
    // table afterwards.
    const QJsonArray removed = m_rows.remove(table, query.filters, columns, user);
    if (wantsRepresentation(request)) {
        HttpResponse answer = rowsAnswer(request, 200, removed);
        if (answer.status == 200)
            transaction.commit();
        return answer;
    }
    // Matching no row is an error only when one object was asked for; otherwise the answer is a
    // plain 204.
    if (wantsObject(request) && removed.size() != 1)
        return singularMismatch(removed.size());
    transaction.commit();
    return HttpResponse::empty(204);
}

} // namespace tavorn::devbackend
