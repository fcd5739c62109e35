/*
 * Prepares git's environment by setting variables on a copy of the caller's, replacing values
 * already there under the same names.
 */
#include "platform/GitEnvironment.h"

using namespace Qt::StringLiterals;

namespace tavorn::GitEnvironment {

QString program()
{
    return u"/usr/bin/git"_s;
}

QProcessEnvironment quiet(QProcessEnvironment base)
{
    base.insert(u"GIT_TERMINAL_PROMPT"_s, u"0"_s);
    base.insert(u"GIT_SSH_COMMAND"_s, u"ssh -o BatchMode=yes"_s);
    return base;
}

QProcessEnvironment unattended(QProcessEnvironment base)
{
    // Built on quiet(), so the prompt settings hold here too.
    QProcessEnvironment environment = quiet(std::move(base));
    environment.insert(u"GIT_OPTIONAL_LOCKS"_s, u"0"_s);
    return environment;
}

} // namespace tavorn::GitEnvironment
