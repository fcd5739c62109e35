#include "BlockingWait.h"
#include "GitRepositories.h"
#include "TavornTest.h"
#include "github/RepoName.h"
#include "pm/RepoCheckout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A git in front of the real one that logs each run's arguments and the
// GIT_CONFIG_ variables it was given.
QString makeLoggingGit(const QString &folder, const QString &log)
{
    const QString path = folder + u"/git"_s;
    test::GitRepositories::write(path,
                                 u"#!/bin/sh\n"
                                 "{ printf 'run:'; printf ' %s' \"$@\"; printf '\\n'; env | grep '^GIT_CONFIG_' "
                                 "| sort; } >> '%1'\n"
                                 "exec /usr/bin/git \"$@\"\n"_s.arg(log)
                                     .toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The log as one text per run: its arguments line and its variables.
QStringList runs(const QString &log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"run:"_s) || result.isEmpty())
            result.append(line);
        else
            result.last() += u'\n' + line;
    }
    return result;
}

void writeConfig(const QString &clone, const QString &remote)
{
    test::GitRepositories::write(clone + u"/.git/config"_s,
                                 u"[core]\n\tbare = false\n[remote \"origin\"]\n\turl = %1\n"_s.arg(remote).toUtf8());
}

} // namespace

class RepoCheckoutTest : public QObject
{
    Q_OBJECT

private:
    test::GitRepositories m_repos;
    QString m_log;
    QString m_git;

private Q_SLOTS:
    void init()
    {
        QDir(RepoCheckout::cacheRoot()).removeRecursively();
        m_log = QDir::homePath() + u"/git.log"_s;
        QFile::remove(m_log);
        m_git = makeLoggingGit(QDir::homePath() + u"/bin"_s, m_log);
    }

    void findsAnExistingClone_data()
    {
        QTest::addColumn<QStringList>("clones");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("expected");
        const QString ssh = u"git@github.com:Ana/Tienda.git"_s;
        const QString https = u"https://github.com/ana/tienda.git"_s;
        QTest::newRow("ssh form, mixed case") << QStringList{u"Developer/app"_s} << ssh << u"Developer/app"_s;
        QTest::newRow("three levels down") << QStringList{u"Developer/a/b/app"_s} << https << QString();
        QTest::newRow("in the home folder") << QStringList{u"tienda"_s} << https << u"tienda"_s;
        QTest::newRow("first folder first")
            << QStringList{u"Documents/zz"_s, u"Documents/Developer/app"_s} << https << u"Documents/Developer/app"_s;
        QTest::newRow("hidden folder") << QStringList{u".oculto/app"_s} << https << QString();
        QTest::newRow("longer name") << QStringList{u"src/web"_s} << u"git@github.com:ana/tienda-web.git"_s
                                     << u"src/web"_s;
    }

    void findsAnExistingClone()
    {
        QFETCH(QStringList, clones);
        QFETCH(QString, remote);
        QFETCH(QString, expected);
        const QString home = QDir::homePath();
        for (const QString &clone : clones)
            writeConfig(home + u'/' + clone, remote);
        // A work tree whose .git is a file has no config to read.
        test::GitRepositories::write(home + u"/Projects/worktree/.git"_s, "gitdir: /somewhere\n");
        const std::optional<QString> found = RepoCheckout::findLocal(u"ana/tienda"_s);
        for (const QString &clone : clones)
            QDir(home + u'/' + clone.section(u'/', 0, 0)).removeRecursively();
        QCOMPARE(found.value_or(QString()), expected.isEmpty() ? QString() : home + u'/' + expected);
    }

    void keepsACachedCopy()
    {
        m_repos.makeRemote(u"ana/tienda"_s);
        const QString folder = test::blockingWait(RepoCheckout::cached(u"ana/tienda"_s, std::nullopt, m_git));
        QCOMPARE(folder, RepoCheckout::cacheRoot() + u"/ana/tienda"_s);
        QVERIFY(QFileInfo::exists(folder + u"/README.md"_s));
        QCOMPARE(test::GitRepositories::git(folder, {u"rev-list"_s, u"--count"_s, u"HEAD"_s}).trimmed(), u"1"_s);

        m_repos.pushCommits(u"ana/tienda"_s, 1);
        QCOMPARE(test::blockingWait(RepoCheckout::cached(u"ana/tienda"_s, std::nullopt, m_git)), folder);
        QVERIFY(QFileInfo::exists(folder + u"/n0.txt"_s));

        // Offline: the fetch fails and the copy stays as it was.
        const QString remote = m_repos.remotePath(u"ana/tienda"_s);
        QVERIFY(QDir().rename(remote, remote + u".lejos"_s));
        QCOMPARE(test::blockingWait(RepoCheckout::cached(u"ana/tienda"_s, std::nullopt, m_git)), folder);
        QVERIFY(QFileInfo::exists(folder + u"/n0.txt"_s));
        QVERIFY(QDir().rename(remote + u".lejos"_s, remote));
        QVERIFY(runs(m_log).last().startsWith(u"run: reset --hard HEAD"_s));
    }

    void reclonesACopyThatCannotBeReset()
    {
        m_repos.makeRemote(u"ana/rota"_s);
        const QString folder = test::blockingWait(RepoCheckout::cached(u"ana/rota"_s, std::nullopt, m_git));
        QVERIFY(QFile::remove(folder + u"/.git/HEAD"_s));
        test::GitRepositories::write(folder + u"/suelto.txt"_s, "resto\n");
        QFile::remove(m_log);

        QCOMPARE(test::blockingWait(RepoCheckout::cached(u"ana/rota"_s, std::nullopt, m_git)), folder);
        QVERIFY(QFileInfo::exists(folder + u"/README.md"_s));
        QVERIFY(!QFileInfo::exists(folder + u"/suelto.txt"_s));
        const QStringList log = runs(m_log);
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[2], u"run: clone --depth 1 https://github.com/ana/rota.git "_s + folder);
    }

    void passesTheTokenOnlyInTheEnvironment()
    {
        m_repos.makeRemote(u"ana/privada"_s);
        test::blockingWait(RepoCheckout::cached(u"ana/privada"_s, u"t0ken"_s, m_git));
        test::blockingWait(RepoCheckout::cached(u"ana/privada"_s, u"t0ken"_s, m_git));
        const QStringList log = runs(m_log);
        QCOMPARE(log.size(), 3); // clone, fetch, reset
        const QString header = u"GIT_CONFIG_COUNT=1\nGIT_CONFIG_KEY_0=http.https://github.com/.extraheader\n"
                               "GIT_CONFIG_VALUE_0=Authorization: Basic eC1hY2Nlc3MtdG9rZW46dDBrZW4="_s;
        QVERIFY2(log[0].startsWith(u"run: clone "_s) && log[0].endsWith(header), qPrintable(log[0]));
        QVERIFY2(log[1].startsWith(u"run: fetch --depth 1 origin"_s) && log[1].endsWith(header), qPrintable(log[1]));
        QCOMPARE(log[2], u"run: reset --hard FETCH_HEAD"_s);
        QVERIFY(!runs(m_log).join(u'\n').contains(u"t0ken"_s));

        QFile::remove(m_log);
        test::blockingWait(RepoCheckout::cached(u"ana/privada"_s, u""_s, m_git));
        for (const QString &run : runs(m_log))
            QVERIFY2(!run.contains(u"GIT_CONFIG_"_s), qPrintable(run));
    }

    void aFailedCloneSaysGitsLastLine()
    {
        // A git whose error ends in blank lines.
        const QString failing = QDir::homePath() + u"/bin/failing-git"_s;
        test::GitRepositories::write(failing,
                                     "#!/bin/sh\nprintf 'primera\\nsegunda l\\303\\255nea\\n\\n\\n' >&2\nexit 1\n");
        QFile::setPermissions(failing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        try {
            test::blockingWait(RepoCheckout::cached(u"ana/tienda"_s, std::nullopt, failing));
            QFAIL("the clone should fail");
        } catch (const RepoCheckout::Failure &failure) {
            QCOMPARE(failure.message(), u"No he podido bajar el repositorio de GitHub. segunda línea"_s);
        }
        // The real git, for a repository that does not exist.
        try {
            test::blockingWait(RepoCheckout::cached(u"ana/nada"_s, std::nullopt, m_git));
            QFAIL("the clone should fail");
        } catch (const RepoCheckout::Failure &failure) {
            QVERIFY(!failure.line().isEmpty());
        }
    }

    void refusesUnsafeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("climbs out") << u"x/../../../Projects/app"_s;
        QTest::newRow("an option") << u"-x/app"_s;
        QTest::newRow("dot dot") << u"ana/.."_s;
        QTest::newRow("no owner") << u"tienda"_s;
        QTest::newRow("a space") << u"ana/mi tienda"_s;
    }

    void refusesUnsafeNames()
    {
        QFETCH(QString, name);
        QVERIFY(!RepoName::isValid(name));
        const QString decoy = QDir::homePath() + u"/Projects/app/keep.txt"_s;
        test::GitRepositories::write(decoy, "mío\n");
        try {
            test::blockingWait(RepoCheckout::cached(name, u"t0ken"_s, m_git));
            QFAIL("the name should be refused");
        } catch (const RepoNameError &error) {
            QVERIFY2(error.message().contains(u"no es el nombre de un repositorio de GitHub"_s),
                     qPrintable(error.message()));
        }
        QVERIFY(QFileInfo::exists(decoy));
        QVERIFY(!QFileInfo::exists(m_log));
        QVERIFY(!QFileInfo::exists(RepoCheckout::cacheRoot()));
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::RepoCheckoutTest)
#include "tst_repocheckout.moc"
