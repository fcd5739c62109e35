#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tavorn::SkeletonDate {

// A calendar day written with the fields of an ICU skeleton in the words
// and order of the app's locale: "dMMM" is the day and abbreviated month
// ("27 dic"), "yMMMd" the abbreviated date ("27 dic 2026").
QString format(QDate date, const char *skeleton);

// An instant written with the fields of an ICU skeleton, in this computer's
// time zone ("dMMMjm": "3 mar, 14:05").
QString format(const QDateTime &instant, const char *skeleton);

} // namespace tavorn::SkeletonDate
