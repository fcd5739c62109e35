/*
 * Reads a RevenueCat project's overview and splits it into the MRR and a list of labelled figures.
 * revenue() checks the project id, requests the overview and passes the JSON to revenueOf, which
 * uses names() for labels and valueText for formatting. An answer without a metrics list gives an
 * MRR of 0 in USD and no figures.
 */
#include "services/metrics/RevenueCatClient.h"

#include "backend/QueryString.h"
#include "services/metrics/MetricsError.h"
#include "services/metrics/MetricsHttp.h"
#include "services/metrics/MetricsNumber.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Labels by metric id. An id missing here is still shown, under the name the answer gives it, so
// this table limits only what is translated.
const QHash<QString, QString> &names()
{
    static const QHash<QString, QString> labels{
        {u"active_subscriptions"_s, u"Suscripciones activas"_s},
        {u"active_trials"_s, u"Pruebas activas"_s},
        {u"revenue"_s, u"Ingresos (28 días)"_s},
        {u"new_customers"_s, u"Clientes nuevos (28 días)"_s},
        {u"active_users"_s, u"Personas activas (28 días)"_s},
    };
    return labels;
}

// A missing or non-text field gives an empty string, which the callers treat as an unknown id or
// unit.
QString textOf(const QJsonObject &metric, const QString &key)
{
    const QJsonValue value = metric.value(key);
    return value.isString() ? value.toString() : QString();
}

QString valueText(double value, const QString &unit)
{
    if (unit == u"$"_s)
        return MetricsRevenue::money(u"USD"_s, value);
    if (unit == u"€"_s)
        return MetricsRevenue::money(u"EUR"_s, value);
    // Any three-character unit is taken as a currency code, so "GBP" is formatted as money. Other
    // units, including an empty one, give a plain whole number.
    if (unit.size() == 3)
        return MetricsRevenue::money(unit, value);
    return MetricsNumber::wholeText(value);
}

MetricsRevenue revenueOf(const QJsonValue &answer)
{
    MetricsRevenue revenue{0, u"USD"_s, {}, false};
    for (const QJsonValue &item : answer.toObject().value(u"metrics"_s).toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject metric = item.toObject();
        const QString id = textOf(metric, u"id"_s);
        const double value = MetricsNumber::number(metric.value(u"value"_s));
        const QString unit = textOf(metric, u"unit"_s);
        // The MRR goes into its own field and skips the figures, so it is not listed twice.
        if (id == u"mrr"_s) {
            revenue.mrr = value;
            // A "$" unit matches neither branch and leaves the USD set at the start; "€" has to be
            // turned into its code.
            if (unit.size() == 3)
                revenue.currency = unit;
            else if (unit == u"€"_s)
                revenue.currency = u"EUR"_s;
            continue;
        }
        QString label = names().value(id);
        // Falls back from the table to the answer's own name, and from there to the bare id.
        if (label.isEmpty())
            label = metric.value(u"name"_s).isString() ? metric.value(u"name"_s).toString() : id;
        revenue.figures.append({label, valueText(value, unit)});
    }
    return revenue;
}

QUrl overview(const QUrl &api, const QString &projectID)
{
    return QueryString::appendingPath(api, {u"v2"_s, u"projects"_s, projectID, u"metrics"_s, u"overview"_s});
}

} // namespace

RevenueCatClient::RevenueCatClient(QString projectID, QString key, MetricsEndpoints endpoints)
    : m_projectID(std::move(projectID)),
      m_key(std::move(key)),
      m_endpoints(std::move(endpoints)),
      m_http(MetricsHttp::make(m_endpoints))
{ }

bool RevenueCatClient::isValidProjectID(const QString &projectID)
{
    // The id becomes a part of the address path, so it is limited to 1 to 100 letters, digits,
    // underscores and hyphens, matched over the whole text.
    static const QRegularExpression rule(u"\\A[A-Za-z0-9_-]{1,100}\\z"_s);
    return rule.match(projectID).hasMatch();
}

QCoro::Task<MetricsRevenue> RevenueCatClient::revenue() const
{
    if (!isValidProjectID(m_projectID))
        throw MetricsError(u"RevenueCat no encuentra ese proyecto."_s);
    const QUrl url = overview(m_endpoints.revenueCat, m_projectID);
    co_return revenueOf(co_await MetricsHttp::request(m_http, url, m_key, "GET", std::nullopt, u"RevenueCat"_s));
}

} // namespace tavorn
