#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tavorn {

// The launch arguments a test build honours to show a screen without going
// through the steps that lead to it. A release build ignores them all.
namespace LaunchArguments {

inline const QString welcome = QStringLiteral("--bienvenida"); // optionally followed by a step number
inline const QString updateNotice = QStringLiteral("--aviso-actualizacion");
inline const QString connectAI = QStringLiteral("--conectar-ia");
inline const QString aiSettings = QStringLiteral("--ajustes-ia");
inline const QString documentWithAI = QStringLiteral("--documentar");

// Whether `name` is among `arguments` and the build honours it.
bool has(const QStringList &arguments, const QString &name, bool testBuild);
// The process's own arguments in this build.
bool has(const QString &name);

// The step number after "--bienvenida", when one follows it.
std::optional<int> welcomeStep(const QStringList &arguments, bool testBuild);
std::optional<int> welcomeStep();

} // namespace LaunchArguments

} // namespace tavorn
