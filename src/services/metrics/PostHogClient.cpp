/*
 * Runs HogQL statements against a PostHog project and turns the rows into typed records.
 * weeklyUsers and events each pass a fixed statement to query, which checks the address, posts the
 * statement and returns raw rows; they then read cells by position. The column order in each
 * statement and the indexes in its reader must therefore change together.
 */
#include "services/metrics/PostHogClient.h"

#include "backend/QueryString.h"
#include "services/metrics/MetricsError.h"
#include "services/metrics/MetricsHttp.h"
#include "services/metrics/MetricsNumber.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The statement sits two levels deep, as {"query": {"kind": "HogQLQuery", "query": statement}}.
// Building it through QJsonObject escapes quotes in the statement.
QByteArray queryBody(const QString &statement)
{
    const QJsonObject query{{u"kind"_s, u"HogQLQuery"_s}, {u"query"_s, statement}};
    return QJsonDocument(QJsonObject{{u"query"_s, query}}).toJson(QJsonDocument::Compact);
}

QUrl queryAddress(const QString &host, const QString &projectID)
{
    return QueryString::appendingPath(QUrl(host), {u"api"_s, u"projects"_s, projectID, u"query"_s, QString()});
}

QList<QJsonArray> rowsOf(const QJsonValue &answer)
{
    const QJsonValue results = answer.toObject().value(u"results"_s);
    if (!results.isArray())
        return {};
    QList<QJsonArray> rows;
    for (const QJsonValue &row : results.toArray()) {
        // A list of lists, or no rows at all.
        if (!row.isArray())
            return {};
        rows.append(row.toArray());
    }
    return rows;
}

} // namespace

const QString PostHogClient::weeklyUsersQuery
    = u"SELECT toStartOfWeek(timestamp, 1) AS w, count(DISTINCT person_id) FROM events WHERE timestamp > now() - "
      "INTERVAL 8 WEEK GROUP BY w ORDER BY w"_s;

// ORDER BY 2 means the second column, this week's count. The 14-day window holds both weeks, so an
// event seen only last week still gets a row, with 0 for this week.
const QString PostHogClient::eventsQuery
    = u"SELECT event, countIf(timestamp > now() - INTERVAL 7 DAY), countIf(timestamp <= now() - INTERVAL 7 DAY) "
      "FROM events WHERE timestamp > now() - INTERVAL 14 DAY AND NOT startsWith(event, '$') GROUP BY event ORDER "
      "BY 2 DESC LIMIT 15"_s;

PostHogClient::PostHogClient(QString host, QString projectID, QString key, MetricsEndpoints endpoints)
    : m_host(std::move(host)),
      m_projectID(std::move(projectID)),
      m_key(std::move(key)),
      m_endpoints(std::move(endpoints)),
      m_http(MetricsHttp::make(m_endpoints))
{ }

bool PostHogClient::isValidProjectID(const QString &projectID)
{
    // The id becomes a part of the address path, so slashes, dots and spaces are refused: "12_a"
    // passes, "a/b" and an empty id do not. \z is the very end of the text, where $ would also
    // accept a trailing line break.
    static const QRegularExpression rule(u"\\A[A-Za-z0-9_-]{1,100}\\z"_s);
    return rule.match(projectID).hasMatch();
}

QCoro::Task<QList<QJsonArray>> PostHogClient::query(QString statement) const
{
    // Checked before the address is built and the key is handed over. Being thrown inside a
    // coroutine, the error reaches the caller when it awaits the task.
    if (!m_endpoints.isPostHogHost(m_host) || !isValidProjectID(m_projectID))
        throw MetricsError(u"Dirección de PostHog no válida."_s);
    const QUrl url = queryAddress(m_host, m_projectID);
    const QJsonValue answer
        = co_await MetricsHttp::request(m_http, url, m_key, "POST", queryBody(statement), u"PostHog"_s);
    co_return rowsOf(answer);
}

QCoro::Task<QList<MetricsPoint>> PostHogClient::weeklyUsers() const
{
    const QList<QJsonArray> rows = co_await query(weeklyUsersQuery);
    QList<MetricsPoint> points;
    for (const QJsonArray &row : rows) {
        if (row.size() < 2)
            continue;
        // A row whose week cannot be read is left out, and the rest keep the order the statement
        // gave them.
        if (const std::optional<QDateTime> week = date(row.at(0)))
            points.append({*week, MetricsNumber::number(row.at(1))});
    }
    co_return points;
}

QCoro::Task<QList<MetricsEvent>> PostHogClient::events() const
{
    const QList<QJsonArray> rows = co_await query(eventsQuery);
    QList<MetricsEvent> events;
    for (const QJsonArray &row : rows) {
        if (row.size() < 3 || !row.at(0).isString())
            continue;
        events.append({row.at(0).toString(), MetricsNumber::number(row.at(1)), MetricsNumber::number(row.at(2))});
    }
    co_return events;
}

std::optional<QDateTime> PostHogClient::date(const QJsonValue &cell)
{
    if (!cell.isString())
        return std::nullopt;
    const QString text = cell.toString();
    // The internet date-time form: seconds, no fraction, a zone.
    static const QRegularExpression internet(
        u"\\A\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:?\\d{2})\\z"_s);
    // The offset is applied: "2024-05-06T00:00:00+02:00" becomes 22:00 UTC on 5 May. Text that has
    // this form but is no real moment falls through to the day alone.
    if (internet.match(text).hasMatch()) {
        const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
        if (moment.isValid())
            return moment.toUTC();
    }
    static const QRegularExpression fullDate(u"\\A\\d{4}-\\d{2}-\\d{2}\\z"_s);
    // Catches the forms the first pattern refuses: "2024-05-06 00:00:00" is cut to "2024-05-06"
    // and read as midnight UTC.
    const QString day = text.left(10);
    if (!fullDate.match(day).hasMatch())
        return std::nullopt;
    const QDate parsed = QDate::fromString(day, Qt::ISODate);
    // The pattern checks digits only, so "2024-02-30" gets this far and is refused here.
    if (!parsed.isValid())
        return std::nullopt;
    return QDateTime(parsed, QTime(0, 0), Qt::UTC);
}

} // namespace tavorn
