/*
 * Turns two figures into a signed percentage text and a trend, and shortens that text for tight
 * places.
 */
#include "services/metrics/MetricsChange.h"

#include "services/metrics/MetricsNumber.h"

#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

std::optional<MetricsChange> MetricsChange::of(std::optional<double> current, std::optional<double> previous)
{
    if (!current || !previous || !std::isfinite(*current) || !std::isfinite(*previous) || !(*previous > 0))
        return std::nullopt;
    const double percentage = (*current - *previous) / *previous * 100;
    // std::round goes half away from zero; -0.4 becomes -0, written "0".
    const std::optional<qint64> rounded = MetricsNumber::whole(std::round(percentage));
    if (!rounded)
        return std::nullopt;
    // The trend follows the rounded number, the plus sign the unrounded one: 120 after 100 gives
    // "+20" and `up`, 100.4 gives "+0" and 99.6 gives "0", both `flat`.
    const Trend trend = *rounded == 0 ? Trend::flat : percentage > 0 ? Trend::up : Trend::down;
    const bool plus = percentage >= 0;
    return MetricsChange{(plus ? u"+"_s : QString()) + QString::number(*rounded) + u" % frente a la anterior"_s, trend};
}

QString MetricsChange::shortText() const
{
    // Relies on of() writing the number and "%" as separate words.
    return text.split(u' ', Qt::SkipEmptyParts).mid(0, 2).join(u' ');
}

} // namespace tavorn
