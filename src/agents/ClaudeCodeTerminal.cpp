/*
 * Builds a small shell script that starts Claude Code with a request, and hands it to the shared
 * code that opens scripts in a terminal.
 */
#include "agents/ClaudeCodeTerminal.h"

#include "platform/Text.h"

namespace tavorn::ClaudeCodeTerminal {

QByteArray script(const QString &claudePath, const std::optional<QString> &folder, const QString &request)
{
    QByteArray text = "#!/bin/sh\nclear\n";
    // Without the exit, a folder that is gone would leave Claude Code working in whatever
    // directory the terminal started in.
    if (folder)
        text += "cd " + Text::shellQuoted(*folder).toUtf8() + " || exit 1\n";
    text += "exec " + Text::shellQuoted(claudePath).toUtf8() + " " + Text::shellQuoted(request).toUtf8() + "\n";
    return text;
}

bool open(const QString &claudePath, const std::optional<QString> &folder, const QString &request,
          const ClaudeCode::TerminalOpener &openTerminal)
{
    return ClaudeCode::openScriptInTerminal(scriptName, script(claudePath, folder, request), openTerminal);
}

} // namespace tavorn::ClaudeCodeTerminal
