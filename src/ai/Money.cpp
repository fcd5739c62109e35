/*
 * Formats dollars with a decimal comma, so 0.004 gives "<0,01 $" and 0 "0,00 $".
 */
#include "ai/Money.h"

using namespace Qt::StringLiterals;

namespace tavorn {

QString money(double dollars)
{
    if (dollars > 0 && dollars < 0.01)
        return u"<0,01 $"_s;
    return QString::asprintf("%.2f $", dollars).replace(u'.', u',');
}

} // namespace tavorn
