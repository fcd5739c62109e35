#pragma once

#include "ai/ClaudeCodeStatus.h"
#include "ai/PMJob.h"

#include <QString>

#include <optional>

namespace tavorn {

// What the AI settings sheet shows and enables, from the application's state.
namespace AISettingsModel {

// The engine block: the status dot, the title and subtitle, and the one
// button (connect or sign in while not ready, "Comprobar" once ready).
struct Engine
{
    enum class Dot { unchecked, ready, notReady };
    Dot dot = Dot::unchecked;
    QString title;
    QString subtitle;
    bool ready = false;
    QString button;
    QString buttonTip;
    bool buttonEnabled = true;
    bool spinner = false;

    friend bool operator==(const Engine &, const Engine &) = default;
};

// Claude Code is ready when a status is known and it is signed in.
bool claudeReady(const std::optional<ClaudeCode::Status> &status);

Engine engine(const std::optional<ClaudeCode::Status> &status, const std::optional<QString> &connecting,
              const std::optional<QString> &connectError);

// "Repasar ahora": needs Claude Code, a product and no job running.
bool canReviewNow(const std::optional<PMJob> &job, bool claudeReady, bool productSelected);

// The code-folder button: "Elegir la carpeta del código…" or "Código: <name>".
QString codeFolderLabel(const std::optional<QString> &folder);

// "Clave …abcd · este mes 0,00 $ de 5,00 $".
QString keyLine(const QString &hint, double monthSpent, double monthlyCap);

} // namespace AISettingsModel

} // namespace tavorn
