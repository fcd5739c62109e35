#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace tavorn::GitEnvironment {

// The fixed place of the git program.
QString program();

// This process's environment for a git nobody watches: it never asks for a
// password on a terminal, and ssh never asks for a passphrase or a host key.
QProcessEnvironment quiet(QProcessEnvironment base = QProcessEnvironment::systemEnvironment());

// quiet(), and git's words in English whatever the user's language, for
// callers that read them; optional index writes are off, so a look at the
// state never holds a lock the user's own git could meet.
QProcessEnvironment forReading(QProcessEnvironment base = QProcessEnvironment::systemEnvironment());

} // namespace tavorn::GitEnvironment
