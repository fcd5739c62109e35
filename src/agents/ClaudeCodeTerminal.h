#pragma once

#include "ai/ClaudeCodeSetup.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavorn::ClaudeCodeTerminal {

using namespace Qt::StringLiterals;

inline const QString scriptName = u"tavorn-documentar-claude.command"_s;

// The script a terminal runs: into the code folder (when there is one), then
// Claude Code in its conversation with the request as its first message.
// Every outside text stands in single quotes.
QByteArray script(const QString &claudePath, const std::optional<QString> &folder, const QString &request);

// Writes the script (mode 0700, in the private folder, replacing an earlier
// one) and opens it in a terminal; false when it could not be written or no
// terminal started.
bool open(const QString &claudePath, const std::optional<QString> &folder, const QString &request,
          const ClaudeCode::TerminalOpener &openTerminal);

} // namespace tavorn::ClaudeCodeTerminal
