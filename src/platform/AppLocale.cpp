/*
 * Holds one Spanish locale for Qt and one for ICU, each built on first use and then shared.
 */
#include "platform/AppLocale.h"

namespace tavorn::AppLocale {

const QLocale &qt()
{
    static const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    return spanish;
}

const icu::Locale &icu()
{
    static const icu::Locale spanish("es", "ES");
    return spanish;
}

void makeDefault()
{
    QLocale::setDefault(qt());
}

} // namespace tavorn::AppLocale
