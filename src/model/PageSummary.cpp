/*
 * Joins the kind's prefix and the page number into its code.
 */
#include "model/PageSummary.h"

namespace tavorn {

std::optional<QString> PageSummary::code() const
{
    if (!number)
        return std::nullopt;
    return kind.prefix() + u'-' + QString::number(*number);
}

} // namespace tavorn
