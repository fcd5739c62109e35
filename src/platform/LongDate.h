#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tavorn::LongDate {

// The day, the month's full name and the year in the app's locale
// ("21 de diciembre de 2025"), through ICU's pattern for those fields.
QString format(QDate date);

// The day, the month's abbreviated name, the hour and the minute of an
// instant in this computer's time zone, through ICU's pattern for those
// fields ("3 mar, 14:05").
QString dayAndTime(const QDateTime &instant);

} // namespace tavorn::LongDate
