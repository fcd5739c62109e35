/*
 * Asks Polar for one page of active subscriptions and sums it into a monthly revenue. revenue()
 * builds the address, sends the request with the key and hands the JSON to revenueOf, which does
 * the arithmetic without touching the network.
 */
#include "services/metrics/PolarClient.h"

#include "backend/QueryString.h"
#include "services/metrics/MetricsHttp.h"
#include "services/metrics/MetricsNumber.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

QUrl activeSubscriptions(const QUrl &api)
{
    const QList<std::pair<QString, QString>> query{{u"active"_s, u"true"_s}, {u"limit"_s, u"100"_s}};
    return QueryString::withQuery(QueryString::appendingPath(api, {u"v1"_s, u"subscriptions"_s, QString()}), query);
}

MetricsRevenue revenueOf(const QJsonValue &answer)
{
    using MetricsNumber::number;
    const QJsonObject object = answer.toObject();
    QString currency = u"USD"_s;
    double mrr = 0;
    qsizetype read = 0;
    for (const QJsonValue &item : object.value(u"items"_s).toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject subscription = item.toObject();
        // Counts the objects on this page, as a lower bound for the total below.
        ++read;
        if (subscription.value(u"currency"_s).isString())
            currency = subscription.value(u"currency"_s).toString();
        currency = currency.toUpper();
        const QJsonValue interval = subscription.value(u"recurring_interval"_s);
        // Amounts come in hundredths: 1500 becomes 15 and is then scaled by perMonth for the
        // subscription's interval. A missing or non-text interval is passed on as no value.
        mrr += number(subscription.value(u"amount"_s)) / 100
            * MetricsRevenue::perMonth(interval.isString() ? std::optional(interval.toString()) : std::nullopt);
    }
    const double total = number(object.value(u"pagination"_s).toObject().value(u"total_count"_s));
    const double count = std::max(total, double(read));
    // The count is the larger of the reported total and the items read. With a total of 250 and
    // 100 items, 250 is shown while the MRR covers the 100 read, and the last field is true to
    // mark that more exist than one page holds.
    return {mrr, currency, {{u"Suscripciones activas"_s, MetricsNumber::wholeText(count)}}, total > 100};
}

} // namespace

PolarClient::PolarClient(QString key, MetricsEndpoints endpoints)
    : m_key(std::move(key)), m_endpoints(std::move(endpoints)), m_http(MetricsHttp::make(m_endpoints))
{ }

QCoro::Task<MetricsRevenue> PolarClient::revenue() const
{
    const QUrl url = activeSubscriptions(m_endpoints.polar);
    co_return revenueOf(co_await MetricsHttp::request(m_http, url, m_key, "GET", std::nullopt, u"Polar"_s));
}

} // namespace tavorn
