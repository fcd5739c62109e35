#include "model/ServerDate.h"

#include "platform/Dates.h"

#include <QRegularExpression>

namespace tavorn::ServerDate {

std::optional<QDateTime> parse(QStringView text)
{
    // Built once: this runs for every row of every sync.
    static const QRegularExpression longFraction(QStringLiteral("(\\.\\d{3})\\d+"));
    QString cut = text.toString();
    cut.replace(longFraction, QStringLiteral("\\1"));
    return IsoDate::parse(cut, IsoDate::Fraction::Optional);
}

} // namespace tavorn::ServerDate
