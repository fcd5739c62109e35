#include "platform/CurrencyText.h"

#include "platform/AppLocale.h"

#include <unicode/measunit.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

using namespace Qt::StringLiterals;

namespace tavorn::CurrencyText {

QString whole(double amount, const QString &code)
{
    const auto plain = [&] { return AppLocale::qt().toString(amount, 'f', 0) + u' ' + code; };
    if (code.size() != 3)
        return plain();
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray iso = code.toLatin1();
    const icu::CurrencyUnit currency(icu::StringPiece(iso.constData(), int32_t(iso.size())), status);
    if (U_FAILURE(status))
        return plain();
    // Spanish writes US dollars "US$"; Tavorn writes every dollar amount of
    // its own (the AI's costs) with a bare "$", and so these too. Other
    // dollars keep their code ("24 CAD") to stay apart.
    const UNumberUnitWidth width
        = code.compare(u"USD"_s, Qt::CaseInsensitive) == 0 ? UNUM_UNIT_WIDTH_NARROW : UNUM_UNIT_WIDTH_SHORT;
    const icu::number::LocalizedNumberFormatter formatter = icu::number::NumberFormatter::with()
                                                                .unit(currency)
                                                                .unitWidth(width)
                                                                .precision(icu::number::Precision::integer())
                                                                .roundingMode(UNUM_ROUND_HALFEVEN)
                                                                .locale(AppLocale::icu());
    const icu::UnicodeString text = formatter.formatDouble(amount, status).toString(status);
    if (U_FAILURE(status))
        return plain();
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace tavorn::CurrencyText
