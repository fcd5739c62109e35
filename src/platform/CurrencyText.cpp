#include "platform/CurrencyText.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace tavorn::CurrencyText {

QString whole(double amount, const QString &code, const QLocale &locale)
{
    const auto plain = [&] { return locale.toString(amount, 'f', 0) + u' ' + code; };
    if (code.size() != 3)
        return plain();
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::NumberFormat> formatter(icu::NumberFormat::createCurrencyInstance(icuLocale, status));
    if (U_FAILURE(status) || !formatter)
        return plain();
    const char16_t currency[4]
        = {char16_t(code.at(0).unicode()), char16_t(code.at(1).unicode()), char16_t(code.at(2).unicode()), 0};
    formatter->setCurrency(currency, status);
    if (U_FAILURE(status))
        return plain();
    formatter->setMinimumFractionDigits(0);
    formatter->setMaximumFractionDigits(0);
    icu::UnicodeString text;
    formatter->format(amount, text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace tavorn::CurrencyText
