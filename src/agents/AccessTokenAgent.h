#pragma once

#include "backend/AccessToken.h"

#include <QString>

namespace tavorn::AccessTokenAgent {

// The tool an access token was made for, read back from its name: the last
// piece after a middle dot, without blanks at its ends; the whole name,
// untouched, when that piece is empty.
QString agentName(const QString &tokenName);
inline QString agentName(const AccessToken &token)
{
    return agentName(token.name);
}

} // namespace tavorn::AccessTokenAgent
