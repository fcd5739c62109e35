#include "services/metrics/MetricsChange.h"

#include "services/metrics/MetricsNumber.h"

#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

std::optional<MetricsChange> MetricsChange::of(std::optional<double> current, std::optional<double> previous)
{
    if (!current || !previous || !(*previous > 0))
        return std::nullopt;
    const double percentage = (*current - *previous) / *previous * 100;
    if (std::isnan(percentage))
        return std::nullopt;
    const bool up = percentage >= 0;
    // std::round goes half away from zero; -0.4 becomes -0, written "0".
    const QString number = MetricsNumber::wholeText(std::round(percentage));
    return MetricsChange{(up ? u"+"_s : QString()) + number + u" % frente a la anterior"_s, up};
}

QString MetricsChange::shortText() const
{
    return text.split(u' ', Qt::SkipEmptyParts).mid(0, 2).join(u' ');
}

} // namespace tavorn
