#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

// The text of the monthly cap field.
namespace MonthlyCap {

// The number typed, in the user's locale ("12,50" in Spanish) or with a
// full stop; nothing for a text that is not a number, which the field
// refuses with `notANumber` instead of storing it as 0.
std::optional<double> read(const QString &text, const QLocale &locale = QLocale());

// The cap as the field shows it: a decimal in the locale with up to two
// digits after the separator ("12,5", "5").
QString show(double cap, const QLocale &locale = QLocale());

inline const QString notANumber = u"Escribe el tope como un número, por ejemplo 5 o 12,50."_s;

} // namespace MonthlyCap

} // namespace tavorn
