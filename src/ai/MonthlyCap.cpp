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

QString show(double cap, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(cap, 'f', 2);
    const QString zeros = plain.zeroDigit() + plain.zeroDigit();
    const QString decimal = plain.decimalPoint();
    if (text.endsWith(decimal + zeros))
        return text.chopped(decimal.size() + zeros.size());
    if (text.endsWith(plain.zeroDigit()))
        text.chop(plain.zeroDigit().size());
    return text;
}

} // namespace tavorn::MonthlyCap
