/*
 * Scales amounts per billing period to a month and writes amounts as currency text: 120 a year
 * counts as 10 a month, 12 a week as 52.
 */
#include "services/metrics/MetricsRevenue.h"

#include "platform/CurrencyText.h"

using namespace Qt::StringLiterals;

namespace tavorn {

double MetricsRevenue::perMonth(const std::optional<QString> &interval)
{
    // An absent interval equals none of these texts and counts as monthly.
    if (interval == u"year"_s)
        return 1.0 / 12.0;
    if (interval == u"week"_s)
        return 52.0 / 12.0;
    if (interval == u"day"_s)
        return 365.0 / 12.0;
    return 1;
}

QString MetricsRevenue::money(const QString &currency, double amount)
{
    return CurrencyText::whole(amount, currency.isEmpty() ? u"USD"_s : currency);
}

} // namespace tavorn
