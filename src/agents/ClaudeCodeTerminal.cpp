#include "agents/ClaudeCodeTerminal.h"

#include "platform/PrivateFile.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>

namespace tavorn::ClaudeCodeTerminal {

QByteArray script(const QString &claudePath, const std::optional<QString> &folder, const QString &request)
{
    QByteArray text = "#!/bin/sh\nclear\n";
    if (folder)
        text += "cd " + Text::shellQuoted(*folder).toUtf8() + " || exit 1\n";
    text += "exec " + Text::shellQuoted(claudePath).toUtf8() + " " + Text::shellQuoted(request).toUtf8() + "\n";
    return text;
}

bool open(const QString &claudePath, const std::optional<QString> &folder, const QString &request,
          const ClaudeCode::TerminalOpener &openTerminal)
{
    QString scriptPath;
    try {
        // A new file each time: an earlier script is replaced, never written through.
        QFile::remove(QDir(privateFolder()).filePath(scriptName));
        scriptPath = PrivateFile::create(scriptName, script(claudePath, folder, request), 0700).keep();
    } catch (const Error &) {
        return false;
    }
    return openTerminal(scriptPath);
}

} // namespace tavorn::ClaudeCodeTerminal
