// The PostHog, Stripe, RevenueCat and Polar clients against their
// stand-ins in tavorn-services.
#include "BlockingWait.h"
#include "TavornTest.h"

#include "MetricsServices.h"
#include "platform/Json.h"
#include "services/metrics/MetricsError.h"
#include "services/metrics/MetricsNumber.h"
#include "services/metrics/PolarClient.h"
#include "services/metrics/PostHogClient.h"
#include "services/metrics/RevenueCatClient.h"
#include "services/metrics/StripeClient.h"

#include <QJsonArray>

#include <limits>

using namespace Qt::StringLiterals;
using namespace tavorn;
using tavorn::test::blockingWait;
using tavorn::test::MetricsServices;

namespace {

// Runs the task to its end and turns a MetricsError into its message, so that tests can compare
// the text a user would read. Any other exception passes through and fails the test, and a task
// that succeeds gives "no error", which matches none of the expected messages.
template <typename T> QString failureOf(QCoro::Task<T> task)
{
    try {
        blockingWait(std::move(task));
    } catch (const MetricsError &error) {
        return error.message();
    }
    return u"no error"_s;
}

// The optional tells a missing quantity from a null one: std::nullopt leaves the key out, while a
// JSON null is written as such. The client counts the first as one seat and the second as none.
QJsonObject item(const QJsonObject &price, const std::optional<QJsonValue> &quantity)
{
    QJsonObject object{{u"price"_s, price}};
    if (quantity)
        object.insert(u"quantity"_s, *quantity);
    return object;
}

// The amount is in hundredths, so 1200 stands for 12 a month when the interval is "month" and the
// count 1. No currency is set; tests that need one insert it themselves.
QJsonObject recurringPrice(double cents, const QString &interval, double count)
{
    return {{u"unit_amount"_s, cents},
            {u"recurring"_s, QJsonObject{{u"interval"_s, interval}, {u"interval_count"_s, count}}}};
}

QJsonObject subscription(const QJsonArray &items)
{
    return {{u"items"_s, QJsonObject{{u"data"_s, items}}}};
}

QJsonObject project(const QJsonValue &weekly, const QJsonValue &events)
{
    return {{u"projects"_s, QJsonObject{{u"77"_s, QJsonObject{{u"weekly"_s, weekly}, {u"events"_s, events}}}}}};
}

} // namespace

class MetricsClientsTest : public QObject
{
    Q_OBJECT

    MetricsServices m_services;

    // Makes a new client on each call, so one test's client never carries over into another.
    PostHogClient postHog(const QString &projectID = u"77"_s) const
    {
        return PostHogClient(m_services.postHogHost(), projectID, MetricsServices::postHogKey, m_services.endpoints());
    }

private Q_SLOTS:
    void init() { m_services.stubs.clearRequestLog(); }

    // A cell may come as a JSON number, a string or a boolean. A string counts only if all of it
    // is a number; whatever else arrives reads as 0 and raises no error.
    void numbers_data()
    {
        QTest::addColumn<QJsonValue>("cell");
        QTest::addColumn<double>("expected");
        QTest::newRow("number") << QJsonValue(12.5) << 12.5;
        QTest::newRow("digits") << QJsonValue(u"12"_s) << 12.0;
        // Spaces are not trimmed: "12 " gives 0, not 12. The week test below relies on the same
        // rule.
        QTest::newRow("trailing space") << QJsonValue(u"12 "_s) << 0.0;
        QTest::newRow("leading space") << QJsonValue(u" 12"_s) << 0.0;
        QTest::newRow("words") << QJsonValue(u"doce"_s) << 0.0;
        QTest::newRow("a unit") << QJsonValue(u"12€"_s) << 0.0;
        QTest::newRow("exponent") << QJsonValue(u"1.5e3"_s) << 1500.0;
        QTest::newRow("negative") << QJsonValue(u"-3.25"_s) << -3.25;
        QTest::newRow("empty") << QJsonValue(u""_s) << 0.0;
        // The decimal mark is the point in any locale, so "3,5" is not read as 3.5, nor as 3.
        QTest::newRow("decimal comma") << QJsonValue(u"3,5"_s) << 0.0;
        QTest::newRow("true") << QJsonValue(true) << 1.0;
        QTest::newRow("false") << QJsonValue(false) << 0.0;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0.0;
        // An undefined value is what QJsonArray and QJsonObject return for a missing entry, so a
        // short row can be read without checking its length first.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0.0;
        QTest::newRow("object") << QJsonValue(QJsonObject{{u"a"_s, 1}}) << 0.0;
        QTest::newRow("list") << QJsonValue(QJsonArray{1}) << 0.0;
    }
    void numbers()
    {
        QFETCH(QJsonValue, cell);
        QFETCH(double, expected);
        QCOMPARE(MetricsNumber::number(cell), expected);
    }

    // Values without a whole form are written, never truncated.
    void wholeNumbers()
    {
        // The fraction is cut towards zero, not rounded: 12.9 gives 12, and −0.4 gives "0" without
        // a minus sign.
        QCOMPARE(MetricsNumber::wholeText(12.9), u"12"_s);
        QCOMPARE(MetricsNumber::wholeText(-0.4), u"0"_s);
        // The string "inf" is read as a number, so infinity can arrive from an answer and not only
        // from arithmetic.
        QCOMPARE(MetricsNumber::wholeText(MetricsNumber::number(QJsonValue(u"inf"_s))), u"—"_s);
        QCOMPARE(MetricsNumber::wholeText(std::numeric_limits<double>::quiet_NaN()), u"—"_s);
        // A signed 64-bit integer ends near 9.22e18, so 1e19 is finite but does not fit, and
        // converting it would be undefined behaviour.
        QCOMPARE(MetricsNumber::wholeText(1e19), u"—"_s);
    }

    // 401 and 403 share one text and 404 has its own; the other codes here fall through to a
    // general text that carries the number.
    void statusTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("401") << 401 << u"PostHog no acepta la clave o le falta permiso de lectura."_s;
        QTest::newRow("403") << 403 << u"PostHog no acepta la clave o le falta permiso de lectura."_s;
        QTest::newRow("404") << 404 << u"PostHog no encuentra ese proyecto."_s;
        QTest::newRow("429") << 429 << u"PostHog ha respondido con un error (429)."_s;
        QTest::newRow("500") << 500 << u"PostHog ha respondido con un error (500)."_s;
        QTest::newRow("400") << 400 << u"PostHog ha respondido con un error (400)."_s;
    }
    void statusTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, expected);
        m_services.postHog(QJsonObject{
            {u"answers"_s, QJsonObject{{u"/eu/api/projects/77/query/"_s, QJsonObject{{u"status"_s, status}}}}}});
        QCOMPARE(failureOf(postHog().weeklyUsers()), expected);
    }

    // The key goes only to the address asked: a redirect is the answer.
    void redirectsAreNotFollowed()
    {
        const QString elsewhere = m_services.base(u"polar"_s) + u"/v1/subscriptions/"_s;
        m_services.postHog(QJsonObject{
            {u"answers"_s,
             QJsonObject{{u"/eu/api/projects/77/query/"_s,
                          QJsonObject{{u"status"_s, 307}, {u"headers"_s, QJsonObject{{u"Location"_s, elsewhere}}}}}}}});
        QCOMPARE(failureOf(postHog().query(u"SELECT 1"_s)), u"PostHog ha respondido con un error (307)."_s);
        QCOMPARE(m_services.requests(u"polar"_s), 0);
    }

    // Only the two PostHog addresses are asked, with a project id of one
    // path segment; anything else fails before a request.
    void postHogAddressesAreChecked_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("projectID");
        // A working address that belongs to another service: it is refused for not being one of
        // PostHog's, not for being unreachable.
        QTest::newRow("another host") << m_services.base(u"stripe"_s) << u"77"_s;
        QTest::newRow("empty host") << QString() << u"77"_s;
        // Placed in the path as it stands, ".." would climb one level and ask a different
        // endpoint.
        QTest::newRow("dot dot") << m_services.postHogHost() << u".."_s;
        QTest::newRow("slash") << m_services.postHogHost() << u"77/../../x"_s;
        QTest::newRow("space") << m_services.postHogHost() << u"7 7"_s;
        QTest::newRow("empty id") << m_services.postHogHost() << QString();
    }
    void postHogAddressesAreChecked()
    {
        QFETCH(QString, host);
        QFETCH(QString, projectID);
        const PostHogClient client(host, projectID, MetricsServices::postHogKey, m_services.endpoints());
        QCOMPARE(failureOf(client.query(u"SELECT 1"_s)), u"Dirección de PostHog no válida."_s);
        // A bad host and a bad project id give the same message, so the empty log is what shows
        // that the check comes before any request.
        QCOMPARE(m_services.stubs.requestLog().entries().size(), 0);
    }

    // The exact statements (the stand-in knows no other), the headers, and
    // the cells as they read: date-only weeks at midnight UTC, unreadable
    // rows dropped, string counts read strictly.
    void postHogReadsWeeksAndEvents()
    {
        // Five rows go in and three points come out. The row with a date in words is dropped, "41"
        // counts as 41 because it is all digits, and the two rows for 21 December leave a single
        // point, of value 0.
        const QJsonArray weekly{
            QJsonArray{u"2026-12-07"_s, 30},
            QJsonArray{u"2026-12-14T00:00:00Z"_s, u"41"_s},
            QJsonArray{u"la semana pasada"_s, 12},
            QJsonArray{u"2026-12-21T00:00:00+01:00"_s},
            QJsonArray{u"2026-12-21T00:00:00.000+01:00"_s, u"12 "_s},
        };
        // A row needs a text name and both counts: "solo dos" lacks a cell and 7 is not a name, so
        // both are dropped. A null cell is still a cell, so "export" stays with 3 and 0.
        const QJsonArray events{
            QJsonArray{u"signup"_s, 12, 9},
            QJsonArray{u"solo dos"_s, 1},
            QJsonArray{7, 1, 1},
            QJsonArray{u"export"_s, u"3"_s, QJsonValue::Null},
        };
        m_services.postHog(project(weekly, events));
        const QList<MetricsPoint> points = blockingWait(postHog().weeklyUsers());
        const QList<MetricsPoint> expectedPoints{
            {QDateTime(QDate(2026, 12, 7), QTime(0, 0), Qt::UTC), 30},
            {QDateTime(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC), 41},
            {QDateTime(QDate(2026, 12, 21), QTime(0, 0), Qt::UTC), 0},
        };
        QCOMPARE(points, expectedPoints);
        const QList<MetricsEvent> expectedEvents{{u"signup"_s, 12, 9}, {u"export"_s, 3, 0}};
        QCOMPARE(blockingWait(postHog().events()), expectedEvents);

        // Each method sends one POST to the same path, weeks first and events second, which is why
        // the last entry is the one compared with eventsQuery.
        const auto sent
            = m_services.stubs.requestLog().matching(u"posthog"_s, u"POST"_s, u"/eu/api/projects/77/query/"_s);
        QCOMPARE(sent.size(), 2);
        // The log masks the key, so this checks that a bearer token was sent, not which one.
        QCOMPARE(sent.first().header("authorization"), "Bearer ***");
        QCOMPARE(sent.first().header("accept"), "application/json");
        QCOMPARE(sent.first().header("content-type"), "application/json");
        QCOMPARE(sent.first().status, 200);
        QCOMPARE(sent.last().bodyJson().value(u"query"_s).toObject().value(u"query"_s).toString(),
                 PostHogClient::eventsQuery);
    }

    void postHogAnswersOfOtherShapesAreEmpty_data()
    {
        QTest::addColumn<QJsonValue>("results");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("object") << QJsonValue(QJsonObject());
        QTest::newRow("list of numbers") << QJsonValue(QJsonArray{1, 2});
    }
    void postHogAnswersOfOtherShapesAreEmpty()
    {
        QFETCH(QJsonValue, results);
        // The same odd value goes to both queries. A null, an object, or a list whose rows are not
        // lists must all end as an empty result rather than a failure.
        m_services.postHog(project(results, results));
        QVERIFY(blockingWait(postHog().weeklyUsers()).isEmpty());
        QVERIFY(blockingWait(postHog().events()).isEmpty());
        // An answer without "results" at all.
        m_services.postHog(QJsonObject{
            {u"answers"_s, QJsonObject{{u"/eu/api/projects/77/query/"_s, QJsonObject{{u"body"_s, QJsonObject()}}}}}});
        // Valid JSON without the expected key is still an empty answer; only a body that cannot be
        // parsed is an error, as the next test shows.
        QVERIFY(blockingWait(postHog().events()).isEmpty());
    }

    void postHogBodyThatIsNoJSONFails()
    {
        m_services.postHog(QJsonObject{
            {u"answers"_s, QJsonObject{{u"/eu/api/projects/77/query/"_s, QJsonObject{{u"body"_s, u"<html>"_s}}}}}});
        // The decoding error reaches the caller with its own type, so the test checks the
        // exception's class and not a message.
        QVERIFY_THROWS_EXCEPTION(Json::DecodeError, blockingWait(postHog().events()));
    }

    // Each row gives the monthly share of one item: amount / 100 × quantity × periods per month /
    // interval count. The yearly row is 12 × 2 / 12 = 2, and the one for every 3 months is 12 × 2
    // / 3 = 8.
    void stripeMonthlyRevenue_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<double>("mrr");
        const QJsonObject yearly = recurringPrice(1200, u"year"_s, 1);
        QTest::newRow("yearly, 2 seats") << item(yearly, QJsonValue(2)) << 2.0;
        QTest::newRow("every 3 months") << item(recurringPrice(1200, u"month"_s, 3), QJsonValue(2)) << 8.0;
        // A missing quantity counts as 1, so the full 12 remains; the null in the next row reads
        // as the number 0 and takes the item out of the total.
        QTest::newRow("no quantity") << item(recurringPrice(1200, u"month"_s, 1), std::nullopt) << 12.0;
        QTest::newRow("null quantity") << item(recurringPrice(1200, u"month"_s, 1), QJsonValue(QJsonValue::Null))
                                       << 0.0;
        // A month holds 52 / 12 weeks, not 4, so 12 a week makes 52 a month rather than 48.
        QTest::newRow("weekly") << item(recurringPrice(1200, u"week"_s, 1), QJsonValue(1)) << 12.0 * 52 / 12;
        // The interval count is a divisor, so 0 has to be replaced before the division.
        QTest::newRow("count 0 is 1") << item(recurringPrice(1200, u"month"_s, 0), QJsonValue(1)) << 12.0;
        // A price without "recurring" is a single payment and adds nothing to monthly revenue,
        // however large it is.
        QTest::newRow("one-off price") << item(QJsonObject{{u"unit_amount"_s, 5000}}, QJsonValue(1)) << 0.0;
        QTest::newRow("no price") << QJsonObject{{u"quantity"_s, 1}} << 0.0;
    }
    void stripeMonthlyRevenue()
    {
        QFETCH(QJsonObject, item);
        QFETCH(double, mrr);
        m_services.stripe(
            QJsonObject{{u"subscriptions"_s, QJsonObject{{u"data"_s, QJsonArray{subscription(QJsonArray{item})}}}}});
        const MetricsRevenue revenue = blockingWait(
            StripeClient(MetricsServices::stripeKey, m_services.endpoints()).revenue(QDateTime::currentDateTimeUtc()));
        // QCOMPARE allows doubles a tiny relative difference, so the order in which the client
        // multiplies and divides does not matter here.
        QCOMPARE(revenue.mrr, mrr);
        // No price named a currency.
        QCOMPARE(revenue.currency, u"EUR"_s);
    }

    // Only charges whose "paid" is the boolean true count, less what was
    // refunded; "has_more" makes the figures partial and the customer count
    // "100+"; the charges asked for start 30 days before now.
    void stripeChargesAndPartialLists()
    {
        QJsonArray subscriptions;
        QJsonObject priced = recurringPrice(1000, u"month"_s, 1);
        priced.insert(u"currency"_s, u"usd"_s);
        // One hundred is also the limit sent in the query, so this is a full page. With "has_more"
        // set the real number is unknown, hence "100+" and not "100".
        for (int i = 0; i < 100; ++i)
            subscriptions.append(subscription(QJsonArray{item(priced, QJsonValue(1))}));
        // The first charge leaves 5000 − 1000 = 4000 cents. The next two are skipped, one unpaid
        // and one with "true" as a string. The last counts its amount of "200" and has no refund,
        // so the total is 4200 cents, or 42.
        const QJsonArray charges{
            QJsonObject{{u"paid"_s, true}, {u"amount"_s, 5000}, {u"amount_refunded"_s, 1000}},
            QJsonObject{{u"paid"_s, false}, {u"amount"_s, 9900}},
            QJsonObject{{u"paid"_s, u"true"_s}, {u"amount"_s, 9900}},
            QJsonObject{{u"paid"_s, true}, {u"amount"_s, u"200"_s}},
        };
        m_services.stripe(QJsonObject{
            {u"subscriptions"_s, QJsonObject{{u"data"_s, subscriptions}, {u"has_more"_s, true}}},
            {u"charges"_s, QJsonObject{{u"data"_s, charges}, {u"has_more"_s, false}}},
        });
        // The time is handed to the client instead of being read inside it, which lets the test
        // work out the exact start of the window.
        const QDateTime now(QDate(2026, 12, 27), QTime(5, 0), Qt::UTC);
        const MetricsRevenue revenue
            = blockingWait(StripeClient(MetricsServices::stripeKey, m_services.endpoints()).revenue(now));
        QCOMPARE(revenue.mrr, 1000.0);
        QCOMPARE(revenue.currency, u"USD"_s);
        // Only the subscriptions have more pages; one incomplete list is enough to make the whole
        // result partial.
        QVERIFY(revenue.partial);
        const QList<MetricsRevenue::Figure> figures{{u"Clientes de pago"_s, u"100+"_s},
                                                    {u"Cobrado en 30 días"_s, MetricsRevenue::money(u"USD"_s, 42)}};
        QCOMPARE(revenue.figures, figures);

        const auto sent = m_services.stubs.requestLog().matching(u"stripe"_s, u"GET"_s, u"/v1/charges"_s);
        QCOMPARE(sent.size(), 1);
        // 2592000 is 30 × 86400 seconds, so from 27 December at 05:00 the window opens on 27
        // November at 05:00. The brackets of "created[gte]" travel percent-encoded.
        QCOMPARE(sent.first().query,
                 u"limit=100&created%5Bgte%5D="_s + QString::number(now.toSecsSinceEpoch() - 2592000));
        QVERIFY(sent.first().header("content-type").isEmpty());
        QCOMPARE(sent.first().header("accept"), "application/json");
    }

    // A failed second read drops the first; the status text names Stripe.
    void stripeFailures()
    {
        // Only the charges are refused. The revenue already worked out from subscriptions is not
        // returned on its own: the caller gets the error instead.
        m_services.stripe(
            QJsonObject{{u"answers"_s, QJsonObject{{u"/v1/charges"_s, QJsonObject{{u"status"_s, 403}}}}}});
        const StripeClient client(MetricsServices::stripeKey, m_services.endpoints());
        QCOMPARE(failureOf(client.revenue(QDateTime::currentDateTimeUtc())),
                 u"Stripe no acepta la clave o le falta permiso de lectura."_s);
        const StripeClient wrongKey(u"rk_live_other"_s, m_services.endpoints());
        QCOMPARE(failureOf(wrongKey.revenue(QDateTime::currentDateTimeUtc())),
                 u"Stripe no acepta la clave o le falta permiso de lectura."_s);
    }

    void revenueCatUnitsAndLabels()
    {
        // An empty name leaves the key out altogether, which is how the test reaches the fallback
        // to the id as label.
        const auto metric = [](const QString &id, double value, const QString &unit, const QString &name = {}) {
            QJsonObject object{{u"id"_s, id}, {u"value"_s, value}, {u"unit"_s, unit}};
            if (!name.isEmpty())
                object.insert(u"name"_s, name);
            return object;
        };
        // Each call replaces the project's metrics with the list given, so the readings below do
        // not add up.
        const auto read = [&](const QJsonArray &metrics) {
            m_services.revenueCat(
                QJsonObject{{u"projects"_s, QJsonObject{{u"proj1a2b"_s, QJsonObject{{u"metrics"_s, metrics}}}}}});
            return blockingWait(
                RevenueCatClient(u"proj1a2b"_s, MetricsServices::revenueCatKey, m_services.endpoints()).revenue());
        };
        QCOMPARE(read({metric(u"mrr"_s, 420, u"$"_s)}).currency, u"USD"_s);
        QCOMPARE(read({metric(u"mrr"_s, 420, u"EUR"_s)}).currency, u"EUR"_s);
        QCOMPARE(read({metric(u"mrr"_s, 420, u"€"_s)}).currency, u"EUR"_s);
        // A symbol or a code in the unit sets the currency. "%" is neither, so the result falls
        // back to USD, unlike Stripe's, which falls back to EUR.
        QCOMPARE(read({metric(u"mrr"_s, 420, u"%"_s)}).currency, u"USD"_s);

        // "mrr" comes twice on purpose: the later one wins, both amount and currency, and neither
        // appears among the figures. The remaining metrics keep the order in which they arrived.
        const MetricsRevenue revenue = read({
            metric(u"active_trials"_s, 4, u"#"_s, u"Active Trials"_s),
            metric(u"mrr"_s, 99.5, u"$"_s),
            metric(u"churn_rate"_s, 2.5, u"%"_s, u"Churn"_s),
            metric(u"refunds"_s, 12.9, QString()),
            metric(u"revenue"_s, 1500, u"€"_s),
            metric(u"mrr"_s, 420.4, u"GBP"_s),
        });
        QCOMPARE(revenue.mrr, 420.4);
        QCOMPARE(revenue.currency, u"GBP"_s);
        QVERIFY(!revenue.partial);
        // A known id gets its own Spanish label even if the answer brings a name; otherwise the
        // name is used, and failing that the id. Amounts in a currency go through money(), while
        // other values are cut to whole numbers: 2.5 becomes "2" and 12.9 becomes "12".
        const QList<MetricsRevenue::Figure> figures{
            {u"Pruebas activas"_s, u"4"_s},
            {u"Churn"_s, u"2"_s},
            {u"refunds"_s, u"12"_s},
            {u"Ingresos (28 días)"_s, MetricsRevenue::money(u"EUR"_s, 1500)},
        };
        QCOMPARE(revenue.figures, figures);
    }

    void revenueCatProjectIDIsChecked()
    {
        const RevenueCatClient client(u"proj 1/../x"_s, MetricsServices::revenueCatKey, m_services.endpoints());
        QCOMPARE(failureOf(client.revenue()), u"RevenueCat no encuentra ese proyecto."_s);
        // Counted before the second client asks anything: the malformed id must fail without a
        // request, while "proj9" is well formed and goes out to be refused. The user reads the
        // same text in both cases.
        QCOMPARE(m_services.stubs.requestLog().entries().size(), 0);
        const RevenueCatClient unknown(u"proj9"_s, MetricsServices::revenueCatKey, m_services.endpoints());
        QCOMPARE(failureOf(unknown.revenue()), u"RevenueCat no encuentra ese proyecto."_s);
    }

    void polarTotals()
    {
        // The items add 12 a month, 120 / 12 = 10 a month, and 6 for the one without an interval,
        // which counts as monthly. The second and third name no currency, so the result takes the
        // EUR of the first.
        const QJsonArray items{
            QJsonObject{{u"amount"_s, 1200}, {u"currency"_s, u"eur"_s}, {u"recurring_interval"_s, u"month"_s}},
            QJsonObject{{u"amount"_s, 12000}, {u"recurring_interval"_s, u"year"_s}},
            QJsonObject{{u"amount"_s, 600}},
        };
        // The service says there are 250 but lists 3. The figure shows the stated total, and the
        // gap marks the revenue as partial, since it covers only the listed items.
        m_services.polar(QJsonObject{{u"items"_s, items}, {u"pagination"_s, QJsonObject{{u"total_count"_s, 250}}}});
        const PolarClient client(MetricsServices::polarToken, m_services.endpoints());
        MetricsRevenue revenue = blockingWait(client.revenue());
        QCOMPARE(revenue.mrr, 12.0 + 10.0 + 6.0);
        QCOMPARE(revenue.currency, u"EUR"_s);
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        QCOMPARE(revenue.figures, (QList<MetricsRevenue::Figure>{{u"Suscripciones activas"_s, u"250"_s}}));
        QVERIFY(revenue.partial);

        // Without "pagination" the listed items are taken as the whole: the count becomes 3 and
        // the result is complete.
        m_services.polar(QJsonObject{{u"items"_s, items}});
        revenue = blockingWait(client.revenue());
        QCOMPARE(revenue.figures, (QList<MetricsRevenue::Figure>{{u"Suscripciones activas"_s, u"3"_s}}));
        QVERIFY(!revenue.partial);
    }

    void money()
    {
        // An empty currency is written as USD, and cents are rounded away: 12.4 is shown as 12.
        QCOMPARE(MetricsRevenue::money(QString(), 12.4), MetricsRevenue::money(u"USD"_s, 12));
        // There is no thousands separator, and a no-break space keeps the amount and its symbol on
        // one line.
        QCOMPARE(MetricsRevenue::money(u"EUR"_s, 1234.4), u"1234\u00a0€"_s);
        // Money is rounded to the nearest unit, so 12.6 becomes 13; wholeText() would have cut it
        // to 12.
        QCOMPARE(MetricsRevenue::money(u"USD"_s, 12.6), u"13\u00a0$"_s);
        // Factors that turn a price per period into one per month: 1 / 12 for a year and 365 / 12
        // for a day. Without an interval the factor is 1, which leaves the amount as it is.
        QCOMPARE(MetricsRevenue::perMonth(u"year"_s), 0.08333333333333333);
        QCOMPARE(MetricsRevenue::perMonth(u"day"_s), 30.416666666666668);
        QCOMPARE(MetricsRevenue::perMonth(std::nullopt), 1.0);
    }
};

TAVORN_TEST_MAIN(MetricsClientsTest)
#include "tst_metricsclients.moc"
