#pragma once

#include <QDateTime>
#include <QString>

namespace tavorn::RelativeDate {

// A moment relative to `now` in Spanish words, named where the language has
// a name ("ayer", "la semana pasada") and in full units otherwise ("hace 3
// horas", "dentro de 2 días"). The unit is the largest calendar component of
// the difference (years, months, weeks, days, hours, minutes, seconds) that
// is not zero, counted in local time. Short units abbreviate it ("hace 3 h").
enum class Units { full, short_ };
QString format(const QDateTime &date, const QDateTime &now, Units units = Units::full);

} // namespace tavorn::RelativeDate
