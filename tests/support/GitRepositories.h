#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// Real git repositories for tests, under the test process's private HOME:
// bare "GitHub" repositories in ~/remotes/<owner>/<name>.git, reached as
// https://github.com/<owner>/<name>.git through an insteadOf rule in
// ~/.gitconfig, and working clones wherever a test wants them.
class GitRepositories
{
public:
    GitRepositories() : m_home(QDir::homePath())
    {
        QFile config(m_home + u"/.gitconfig"_s);
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write ~/.gitconfig");
        config.write(u"[user]\n\tname = Ana\n\temail = ana@example.com\n[init]\n\tdefaultBranch = main\n"
                     "[url \"file://%1/remotes/\"]\n\tinsteadOf = https://github.com/\n"
                     "[advice]\n\tdetachedHead = false\n"_s.arg(m_home)
                         .toUtf8());
    }

    QString home() const { return m_home; }

    // Runs git and gives its standard output; fails the test on an error.
    static QString git(const QString &folder, const QStringList &arguments)
    {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(u"/usr/bin/git"_s, arguments);
        process.waitForFinished(60'000);
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        if (process.exitCode() != 0)
            qWarning("git %s: %s", qPrintable(arguments.join(u' ')), process.readAllStandardError().constData());
        return output;
    }

    static void write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(content);
    }

    static void commit(const QString &folder, const QString &file, const QString &message)
    {
        write(folder + u'/' + file, message.toUtf8() + "\n");
        git(folder, {u"add"_s, u"-A"_s});
        git(folder, {u"commit"_s, u"-q"_s, u"-m"_s, message});
    }

    QString remotePath(const QString &fullName) const { return m_home + u"/remotes/"_s + fullName + u".git"_s; }

    // A bare repository with one commit on main, made afresh.
    QString makeRemote(const QString &fullName)
    {
        const QString bare = remotePath(fullName);
        const QString seed = m_home + u"/seeds/"_s + fullName;
        QDir(bare).removeRecursively();
        QDir(seed).removeRecursively();
        QDir().mkpath(bare);
        git(bare, {u"init"_s, u"-q"_s, u"--bare"_s, u"-b"_s, u"main"_s});
        QDir().mkpath(seed);
        git(seed, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
        commit(seed, u"README.md"_s, u"Primera versión"_s);
        git(seed, {u"remote"_s, u"add"_s, u"origin"_s, bare});
        git(seed, {u"push"_s, u"-q"_s, u"origin"_s, u"main"_s});
        return bare;
    }

    // New commits on the remote's main, made from its seed.
    void pushCommits(const QString &fullName, int count)
    {
        const QString seed = m_home + u"/seeds/"_s + fullName;
        for (int i = 0; i < count; ++i)
            commit(seed, u"n%1.txt"_s.arg(i), u"Cambio %1"_s.arg(i));
        git(seed, {u"push"_s, u"-q"_s, u"origin"_s, u"main"_s});
    }

    // A clone of the remote at `folder`, through its https address.
    void clone(const QString &fullName, const QString &folder)
    {
        QDir().mkpath(QFileInfo(folder).path());
        git(m_home, {u"clone"_s, u"-q"_s, u"https://github.com/%1.git"_s.arg(fullName), folder});
    }

private:
    QString m_home;
};

} // namespace tavorn::test
