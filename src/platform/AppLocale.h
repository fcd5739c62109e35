#pragma once

#include <unicode/locid.h>

#include <QLocale>

namespace tavorn::AppLocale {

// The locale of every number, date, month and amount Tavorn shows or reads:
// Spanish (Spain), whatever the desktop's locale, as every text is. Machine
// formats (ISO dates, JSON, server queries) take QLocale::c() instead.
const QLocale &qt();

// The same locale for ICU's formatters.
const icu::Locale &icu();

// Makes it the default of everything that formats through QLocale() inside
// Qt itself (the type names of files in Qt's file dialog, for one). Tavorn's
// own code names the locale through qt() instead, so its texts never depend
// on this having run.
void makeDefault();

} // namespace tavorn::AppLocale
