/*
 * Asks Stripe for the active subscriptions and for the charges of the last 30 days, and folds both
 * answers into one MetricsRevenue. `revenue` drives it: `get` fetches each list in turn, `monthly`
 * turns one subscription into a monthly amount and `collected` adds up the charges. The JSON is
 * read leniently, so an entry of the wrong shape is skipped and does not fail the whole result.
 * Each list is a single page, and the result is marked partial when Stripe says there is more.
 */
#include "services/metrics/StripeClient.h"

#include "backend/QueryString.h"
#include "services/metrics/MetricsHttp.h"
#include "services/metrics/MetricsNumber.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using MetricsNumber::number;

// Queries are made outside the coroutines: g++ 12 cannot keep a braced list
// in a coroutine frame.
QList<std::pair<QString, QString>> subscriptionsQuery()
{
    // The price is expanded inside each item because `monthly` reads the amount, currency and
    // interval from it.
    return {{u"status"_s, u"active"_s}, {u"limit"_s, u"100"_s}, {u"expand[]"_s, u"data.items.data.price"_s}};
}

QList<std::pair<QString, QString>> chargesQuery(const QDateTime &now)
{
    // 2,592,000 seconds are 30 days of 86,400 seconds, counted back from `now` and not from
    // midnight.
    const qint64 since = now.toSecsSinceEpoch() - 2'592'000;
    return {{u"limit"_s, u"100"_s}, {u"created[gte]"_s, QString::number(since)}};
}

// A missing or non-array value gives an empty list, so callers can loop without checking first.
QList<QJsonObject> objectsOf(const QJsonValue &list)
{
    QList<QJsonObject> objects;
    for (const QJsonValue &item : list.toArray()) {
        if (item.isObject())
            objects.append(item.toObject());
    }
    return objects;
}

QUrl address(const QUrl &api, const QString &path, const QList<std::pair<QString, QString>> &query)
{
    return QueryString::withQuery(QueryString::appendingPath(api, {u"v1"_s, path}), query);
}

bool hasMore(const QJsonObject &answer)
{
    // Only a JSON true counts; a missing flag means the page is complete.
    const QJsonValue more = answer.value(u"has_more"_s);
    return more.isBool() && more.toBool();
}

double collected(const QJsonObject &charges)
{
    // Only paid charges count, less what was refunded: an amount of 5000 with 1200 refunded adds
    // 38.
    double sum = 0;
    for (const QJsonObject &charge : objectsOf(charges.value(u"data"_s))) {
        const QJsonValue paid = charge.value(u"paid"_s);
        if (paid.isBool() && paid.toBool())
            sum += (number(charge.value(u"amount"_s)) - number(charge.value(u"amount_refunded"_s))) / 100;
    }
    return sum;
}

} // namespace

// The members are initialised in the order they are declared, so `m_http` is built from the stored
// endpoints, after the parameter has been moved from.
StripeClient::StripeClient(QString key, MetricsEndpoints endpoints)
    : m_key(std::move(key)), m_endpoints(std::move(endpoints)), m_http(MetricsHttp::make(m_endpoints))
{ }

// The parameters are taken by value because the coroutine may outlive the caller's temporaries
// while it is suspended.
QCoro::Task<QJsonObject> StripeClient::get(QString path, Query query) const
{
    const QUrl url = address(m_endpoints.stripe, path, query);
    const QJsonValue answer = co_await MetricsHttp::request(m_http, url, m_key, "GET", std::nullopt, u"Stripe"_s);
    co_return answer.toObject();
}

// `currency` is overwritten only when a recurring price names one; otherwise the caller's value
// stays.
double StripeClient::monthly(const QJsonObject &subscription, QString &currency)
{
    double mrr = 0;
    for (const QJsonObject &item : objectsOf(subscription.value(u"items"_s).toObject().value(u"data"_s))) {
        const QJsonValue priceValue = item.value(u"price"_s);
        if (!priceValue.isObject())
            continue;
        const QJsonObject price = priceValue.toObject();
        const QJsonValue recurringValue = price.value(u"recurring"_s);
        if (!recurringValue.isObject())
            continue;
        const QJsonObject recurring = recurringValue.toObject();
        if (price.value(u"currency"_s).isString())
            currency = price.value(u"currency"_s).toString();
        // An item without a quantity counts as one unit. Three units of 1200 make 36 before the
        // interval is applied.
        const double quantity = item.contains(u"quantity"_s) ? number(item.value(u"quantity"_s)) : 1;
        double amount = number(price.value(u"unit_amount"_s)) / 100 * quantity;
        const QJsonValue interval = recurring.value(u"interval"_s);
        amount *= MetricsRevenue::perMonth(interval.isString() ? std::optional(interval.toString()) : std::nullopt);
        // The divisor is at least 1, so a missing or zero count cannot divide by zero. With a
        // count of 3, the amount is spread over three intervals.
        mrr += amount / std::max(number(recurring.value(u"interval_count"_s)), 1.0);
    }
    return mrr;
}

QCoro::Task<MetricsRevenue> StripeClient::revenue(QDateTime now) const
{
    const QJsonObject subscriptions = co_await get(u"subscriptions"_s, subscriptionsQuery());
    const QList<QJsonObject> list = objectsOf(subscriptions.value(u"data"_s));
    // The code shown when no subscription names a currency.
    QString currency = u"eur"_s;
    double mrr = 0;
    for (const QJsonObject &subscription : list)
        mrr += monthly(subscription, currency);

    const QJsonObject charges = co_await get(u"charges"_s, chargesQuery(now));
    const bool partial = hasMore(subscriptions) || hasMore(charges);
    const QString code = currency.toUpper();
    MetricsRevenue revenue{mrr, code, {}, partial};
    // With a further page the count is a lower bound, so 100 is written as "100+".
    revenue.figures.append({u"Clientes de pago"_s, QString::number(list.size()) + (partial ? u"+"_s : QString())});
    revenue.figures.append({u"Cobrado en 30 días"_s, MetricsRevenue::money(code, collected(charges))});
    co_return revenue;
}

} // namespace tavorn
