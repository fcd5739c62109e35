#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace tavorn::SkeletonDate {

// A calendar day written with the fields of an ICU skeleton in the words
// and order of `locale`: "dMMM" is the day and abbreviated month ("27 dic"),
// "yMMMd" the abbreviated date ("27 dic 2026").
QString format(QDate date, const char *skeleton, const QLocale &locale = QLocale());

} // namespace tavorn::SkeletonDate
