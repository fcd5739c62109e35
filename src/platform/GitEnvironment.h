#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace tavorn::GitEnvironment {

// The fixed place of the git program.
QString program();

// This process's environment for a git nobody watches: it never asks for a
// password on a terminal, and ssh never asks for a passphrase or a host key.
QProcessEnvironment quiet(QProcessEnvironment base = QProcessEnvironment::systemEnvironment());

// quiet(), with optional index writes off, so a look at the state never
// holds a lock the user's own git could meet. git speaks the user's
// language: what callers parse is its plumbing output and exit status, and
// its messages go to the person as they are.
QProcessEnvironment unattended(QProcessEnvironment base = QProcessEnvironment::systemEnvironment());

} // namespace tavorn::GitEnvironment
