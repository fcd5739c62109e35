/*
 * Formats dates by field skeleton, so order and punctuation follow the locale.
 */
#include "platform/LongDate.h"

#include "platform/SkeletonDate.h"

namespace tavorn::LongDate {

QString format(QDate date)
{
    return SkeletonDate::format(date, "dMMMMy");
}

QString dayAndTime(const QDateTime &instant)
{
    // `j` asks ICU for the locale's preferred hour, on a 12- or 24-hour clock.
    return SkeletonDate::format(instant, "dMMMjm");
}

} // namespace tavorn::LongDate
