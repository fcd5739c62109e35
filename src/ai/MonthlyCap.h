#pragma once

#include <QString>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

// The text of the monthly cap field.
namespace MonthlyCap {

// The number typed, the Spanish way ("12,50", "1.000", "1.000,5") or with a
// full stop for the decimals ("12.50"); nothing for a text that is not a
// number, which the field refuses with `notANumber` instead of storing it
// as 0.
std::optional<double> read(const QString &text);

// The cap as the field shows it: a decimal with a comma and up to two
// digits after it, without grouping ("12,5", "5", "1500").
QString show(double cap);

inline const QString notANumber = u"Escribe el tope como un número, por ejemplo 5 o 12,50."_s;

} // namespace MonthlyCap

} // namespace tavorn
