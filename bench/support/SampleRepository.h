#pragma once

// The code folders the git benchmarks work on: a repository of generated
// TypeScript files, and the git and file writes they set it up with. Any
// failure ends the benchmark.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tavorn::bench {

// Runs /usr/bin/git in `folder` and gives its standard output; a git that
// fails or exits with a code other than 0 ends the process.
QByteArray git(const QString &folder, const QStringList &arguments);

void writeFile(const QString &path, const QByteArray &content);

// A repository on branch main (made in `folder`, which may already hold
// files: they are committed too) whose one commit "inicio" by Ana holds
// `folders` × `filesPerFolder` files src/m<d>/f<f>.ts, each
// "export const value = <f>;".
void makeSampleRepository(const QString &folder, int folders, int filesPerFolder);

} // namespace tavorn::bench
