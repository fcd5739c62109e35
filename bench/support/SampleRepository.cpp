/*
 * Builds a repository by running git as a blocking child process and writing small generated files
 * between its init and its single commit.
 */
#include "SampleRepository.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace tavorn::bench {

using namespace Qt::StringLiterals;

QByteArray git(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(u"/usr/bin/git"_s, arguments);
    // The wait fails if git cannot start or takes over ten minutes; the exit code is looked at
    // only once it has finished.
    if (!process.waitForFinished(600'000) || process.exitCode() != 0)
        qFatal("git %s failed: %s", qPrintable(arguments.join(u' ')), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    // The file is closed on return, which flushes it before a later git command reads it.
    file.write(content);
}

void makeSampleRepository(const QString &folder, int folders, int filesPerFolder)
{
    QDir().mkpath(folder);
    git(folder, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
    // The identity is stored in the repository itself, so the commit needs no global git settings.
    git(folder, {u"config"_s, u"user.name"_s, u"Ana"_s});
    git(folder, {u"config"_s, u"user.email"_s, u"ana@example.com"_s});
    for (int d = 0; d < folders; ++d) {
        const QString sub = folder + u"/src/m%1"_s.arg(d);
        // Opening a file does not create its folder, so this comes before the writes.
        QDir().mkpath(sub);
        for (int f = 0; f < filesPerFolder; ++f)
            writeFile(sub + u"/f%1.ts"_s.arg(f), "export const value = " + QByteArray::number(f) + ";\n");
    }
    git(folder, {u"add"_s, u"-A"_s});
    git(folder, {u"commit"_s, u"-q"_s, u"-m"_s, u"inicio"_s});
}

} // namespace tavorn::bench
