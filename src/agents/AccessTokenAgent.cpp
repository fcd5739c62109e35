/*
 * Trims the last piece of a name split at middle dots: "Portátil · Editor" gives "Editor", and
 * "Editor" gives itself.
 */
#include "agents/AccessTokenAgent.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace tavorn::AccessTokenAgent {

QString agentName(const QString &tokenName)
{
    const QStringList pieces = tokenName.split(u'\u00B7', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return tokenName;
    const QString last = pieces.last().trimmed();
    return last.isEmpty() ? tokenName : last;
}

} // namespace tavorn::AccessTokenAgent
