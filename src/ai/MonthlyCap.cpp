#include "ai/MonthlyCap.h"

#include "platform/AppLocale.h"

#include <QRegularExpression>

#include <cmath>

namespace tavorn::MonthlyCap {

std::optional<double> read(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Spanish groups thousands with full stops and writes the decimals
    // after a comma: "1.000", "12.345,5", "1.234.567".
    static const QRegularExpression grouped(u"^-?[1-9][0-9]{0,2}(\\.[0-9]{3})+(,[0-9]*)?$"_s);
    // One separator or none, a comma or a full stop: "12,50", "12.50", "5".
    static const QRegularExpression plain(u"^-?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"_s);
    // A full stop followed by exactly three digits is read as grouping
    // ("1.000" is one thousand) because that is what it means in Spanish and
    // a cap in dollars has no thousandths; "0.125" cannot be a group (no
    // number starts with a group of 0) and stays a decimal.
    QString number;
    if (grouped.match(trimmed).hasMatch())
        number = QString(trimmed).remove(u'.').replace(u',', u'.');
    else if (plain.match(trimmed).hasMatch())
        number = QString(trimmed).replace(u',', u'.');
    else
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString show(double cap)
{
    QLocale plain = AppLocale::qt();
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
