#pragma once

#include <QString>

namespace tavorn::CurrencyText {

// An amount of money in whole units of the ISO 4217 currency `code`, in the
// words and signs of the app's locale ("1234 €", "12.345 €", "24 $"),
// rounded half to even. A code ICU does not take is written after the
// number.
QString whole(double amount, const QString &code);

} // namespace tavorn::CurrencyText
