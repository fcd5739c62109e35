#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

// The launch arguments a test build honours to show a screen without going
// through the steps that lead to it. A release build ignores them all.
namespace LaunchArguments {

inline const QString welcome = u"--bienvenida"_s; // optionally followed by a step number
inline const QString updateNotice = u"--aviso-actualizacion"_s;
inline const QString connectAI = u"--conectar-ia"_s;
inline const QString aiSettings = u"--ajustes-ia"_s;
inline const QString documentWithAI = u"--documentar"_s;

// Whether `name` is among `arguments` and the build honours it.
bool has(const QStringList &arguments, const QString &name, bool testBuild);
// The process's own arguments in this build.
bool has(const QString &name);

// The step number after "--bienvenida", when one follows it.
std::optional<int> welcomeStep(const QStringList &arguments, bool testBuild);
std::optional<int> welcomeStep();

} // namespace LaunchArguments

} // namespace tavorn
