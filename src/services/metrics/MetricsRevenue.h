#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tavorn {

// What a payments service says of a product's money: the monthly recurring
// revenue in whole units of `currency`, a few labelled figures ready to
// show, in display order, and whether the service had more records than
// were read.
struct MetricsRevenue
{
    using Figure = std::pair<QString, QString>;

    double mrr = 0;
    QString currency;
    QList<Figure> figures;
    bool partial = false;

    friend bool operator==(const MetricsRevenue &, const MetricsRevenue &) = default;

    // The factor that turns one billing period's amount into a month's:
    // "year" 1/12, "week" 52/12, "day" 365/12, anything else 1.
    static double perMonth(const std::optional<QString> &interval);
    // The amount in whole units of the currency (US dollars for an empty
    // code), the Spanish way ("24 €", "1235 $").
    static QString money(const QString &currency, double amount);

    QString mrrText() const { return money(currency, mrr); }
};

} // namespace tavorn
