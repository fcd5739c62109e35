/*
 * Writes dates through ICU: formatterFor() turns a skeleton into the locale's pattern, and text()
 * applies that formatter to a moment in time. Both format() overloads build a fresh formatter on
 * each call and fall back to Qt's short format when ICU fails. They differ in time zone: the one
 * for a calendar day switches the formatter to UTC, the one for an instant keeps ICU's default
 * zone.
 */
#include "platform/SkeletonDate.h"

#include "platform/AppLocale.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>
#include <optional>

namespace tavorn::SkeletonDate {

namespace {

// The locale's best pattern for the skeleton's fields; nothing when ICU has
// no data for it.
std::optional<icu::SimpleDateFormat> formatterFor(const char *skeleton)
{
    // ICU reports failure through this status, so it is checked after each step, before the result
    // is used.
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(AppLocale::icu(), status));
    if (U_FAILURE(status))
        return std::nullopt;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::optional<icu::SimpleDateFormat> formatter(std::in_place, pattern, AppLocale::icu(), status);
    if (U_FAILURE(status))
        return std::nullopt;
    return formatter;
}

QString text(const icu::SimpleDateFormat &formatter, const QDateTime &instant)
{
    icu::UnicodeString text;
    formatter.format(UDate(instant.toMSecsSinceEpoch()), text);
    // Both libraries store UTF-16, so the units are copied as they are. The length is passed
    // because the buffer need not end in a zero.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

QString format(QDate date, const char *skeleton)
{
    // Not const, unlike in the overload below: its time zone is replaced before use.
    std::optional<icu::SimpleDateFormat> formatter = formatterFor(skeleton);
    if (!formatter)
        return AppLocale::qt().toString(date, QLocale::ShortFormat);
    // Noon UTC formatted in UTC is that calendar day whatever the zone.
    formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString("UTC")));
    return text(*formatter, QDateTime(date, QTime(12, 0), Qt::UTC));
}

QString format(const QDateTime &instant, const char *skeleton)
{
    const std::optional<icu::SimpleDateFormat> formatter = formatterFor(skeleton);
    if (!formatter)
        return AppLocale::qt().toString(instant.toLocalTime(), QLocale::ShortFormat);
    return text(*formatter, instant);
}

} // namespace tavorn::SkeletonDate
