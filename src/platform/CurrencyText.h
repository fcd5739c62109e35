#pragma once

#include <QLocale>
#include <QString>

namespace tavorn::CurrencyText {

// An amount of money in whole units of the ISO 4217 currency `code`, in the
// words and signs of `locale` ("1.234 €" in Spanish, "$1,234" in American
// English), rounded by ICU's default (half to even). A code ICU does not
// take is written after the number.
QString whole(double amount, const QString &code, const QLocale &locale = QLocale());

} // namespace tavorn::CurrencyText
