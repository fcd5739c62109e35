#include "model/ServerDate.h"

#include "platform/Dates.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavorn::ServerDate {

std::optional<QDateTime> parse(QStringView text)
{
    // Built once: this runs for every row of every sync.
    static const QRegularExpression longFraction(u"(\\.\\d{3})\\d+"_s);
    QString cut = text.toString();
    cut.replace(longFraction, u"\\1"_s);
    return IsoDate::parse(cut, IsoDate::Fraction::Optional);
}

} // namespace tavorn::ServerDate
