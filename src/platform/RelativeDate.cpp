#include "platform/RelativeDate.h"

#include "platform/AppLocale.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace tavorn::RelativeDate {

namespace {

struct Difference
{
    qint64 amount = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
};

// The largest non-zero component of the span from `from` to `to` (from ≤ to).
Difference largestComponent(const QDateTime &from, const QDateTime &to)
{
    QDateTime cursor = from;
    int years = 0;
    while (cursor.addYears(years + 1) <= to)
        ++years;
    if (years > 0)
        return {years, UDAT_REL_UNIT_YEAR};
    int months = 0;
    while (cursor.addMonths(months + 1) <= to)
        ++months;
    if (months > 0)
        return {months, UDAT_REL_UNIT_MONTH};
    const qint64 days = [&] {
        qint64 count = 0;
        while (cursor.addDays(count + 1) <= to)
            ++count;
        return count;
    }();
    if (days >= 7)
        return {days / 7, UDAT_REL_UNIT_WEEK};
    if (days > 0)
        return {days, UDAT_REL_UNIT_DAY};
    const qint64 seconds = cursor.secsTo(to);
    if (seconds >= 3600)
        return {seconds / 3600, UDAT_REL_UNIT_HOUR};
    if (seconds >= 60)
        return {seconds / 60, UDAT_REL_UNIT_MINUTE};
    return {seconds, UDAT_REL_UNIT_SECOND};
}

// The same, for dates given in any time zone. Under 20 hours apart no day,
// month or year fits between them in this computer's zone (a clock change
// makes a day two hours shorter at most), and seconds count the same in
// every zone: the zone's rules, dear to look up at every redraw, are needed
// only for longer spans.
Difference span(const QDateTime &from, const QDateTime &to)
{
    constexpr qint64 shortSpan = 20 * 3600;
    const qint64 seconds = from.secsTo(to);
    if (seconds < shortSpan) {
        if (seconds >= 3600)
            return {seconds / 3600, UDAT_REL_UNIT_HOUR};
        if (seconds >= 60)
            return {seconds / 60, UDAT_REL_UNIT_MINUTE};
        return {seconds, UDAT_REL_UNIT_SECOND};
    }
    return largestComponent(from.toLocalTime(), to.toLocalTime());
}

std::unique_ptr<icu::RelativeDateTimeFormatter> makeFormatter(UDateRelativeDateTimeFormatterStyle style)
{
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::RelativeDateTimeFormatter>(AppLocale::icu(), nullptr, style,
                                                                 UDISPCTX_CAPITALIZATION_NONE, status);
    return U_SUCCESS(status) ? std::move(made) : nullptr;
}

const icu::RelativeDateTimeFormatter *formatter(Units units)
{
    // ICU formatters are expensive to build and safe to share for formatting.
    static const std::unique_ptr<icu::RelativeDateTimeFormatter> full = makeFormatter(UDAT_STYLE_LONG);
    static const std::unique_ptr<icu::RelativeDateTimeFormatter> abbreviated = makeFormatter(UDAT_STYLE_SHORT);
    return units == Units::short_ ? abbreviated.get() : full.get();
}

} // namespace

QString format(const QDateTime &date, const QDateTime &now, Units units)
{
    if (!date.isValid() || !now.isValid())
        return {};
    const bool past = date < now;
    const Difference difference = past ? span(date, now) : span(now, date);
    const double offset = past ? -double(difference.amount) : double(difference.amount);
    const icu::RelativeDateTimeFormatter *icuFormatter = formatter(units);
    if (!icuFormatter)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    icuFormatter->format(offset, difference.unit, text, status);
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace tavorn::RelativeDate
