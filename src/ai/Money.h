#pragma once

#include <QString>

namespace tavorn {

// A dollar amount as the AI settings and the job row show it: "<0,01 $" for
// an amount above 0 and below a cent, otherwise two decimals with a comma and
// " $" ("0,10 $", "1234,50 $"), with no grouping of thousands.
QString money(double dollars);

} // namespace tavorn
