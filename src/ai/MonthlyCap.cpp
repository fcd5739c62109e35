#include "ai/MonthlyCap.h"

#include <cmath>

namespace tavorn::MonthlyCap {

std::optional<double> read(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = locale.toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace tavorn::MonthlyCap
