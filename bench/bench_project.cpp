// Reading a code folder's state: refreshProject on a repository of 20,000
// files with 200 of them changed, beside `git status --porcelain` alone on the
// same folder in the same run. Medians over repeated runs, warm cache.
#include "BlockingWait.h"
#include "StateFixture.h"
#include "platform/GitEnvironment.h"
#include "platform/ProcessRun.h"
#include "pm/PMState.h"
#include "start/ProjectState.h"
#include "support/Figures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

using namespace tavorn;

using tavorn::bench::medianMs;
using tavorn::bench::print;

namespace {

constexpr int folderCount = 200;
constexpr int filesPerFolder = 100;
constexpr int changedFiles = 200;
constexpr int runs = 15;

void git(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(u"/usr/bin/git"_s, arguments);
    if (!process.waitForFinished(600'000) || process.exitCode() != 0)
        qFatal("git %s failed: %s", qPrintable(arguments.join(u' ')), process.readAllStandardError().constData());
}

void write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

void makeRepository(const QString &folder)
{
    git(folder, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
    git(folder, {u"config"_s, u"user.name"_s, u"Ana"_s});
    git(folder, {u"config"_s, u"user.email"_s, u"ana@example.com"_s});
    write(folder + u"/package.json"_s, R"({"dependencies": {"expo": "51", "@supabase/supabase-js": "2"}})");
    for (int d = 0; d < folderCount; ++d) {
        const QString sub = folder + u"/src/m%1"_s.arg(d);
        QDir().mkpath(sub);
        for (int f = 0; f < filesPerFolder; ++f)
            write(sub + u"/f%1.ts"_s.arg(f), "export const value = %1;\n"_ba.replace("%1", QByteArray::number(f)));
    }
    git(folder, {u"add"_s, u"-A"_s});
    git(folder, {u"commit"_s, u"-q"_s, u"-m"_s, u"inicio"_s});
    for (int i = 0; i < changedFiles; ++i)
        write(folder + u"/src/m%1/f%2.ts"_s.arg(i).arg(i % filesPerFolder), "export const value = -1;\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    const QString folder = root.filePath(u"app"_s);
    QDir().mkpath(folder);
    makeRepository(folder);

    test::StateFixture fixture;
    const Product product = fixture.openWithProduct(u"App"_s);
    fixture.state.pm().setRepoFolder(folder, product.id);
    ProjectState &project = fixture.state.project();
    test::blockingWait(project.refreshProject(), std::chrono::minutes(2));
    if (!project.project() || project.project()->uncommitted != changedFiles)
        qFatal("the refresh read %d changes", project.project() ? project.project()->uncommitted : -1);

    const double status = medianMs(runs, [&] {
        ProcessRequest request;
        request.program = GitEnvironment::program();
        request.arguments = {u"-C"_s, folder, u"status"_s, u"--porcelain"_s};
        request.environment = GitEnvironment::forReading();
        test::blockingWait(runProcess(std::move(request)), std::chrono::minutes(2));
    });
    const double refresh
        = medianMs(runs, [&] { test::blockingWait(project.refreshProject(), std::chrono::minutes(2)); });
    print("git_status_porcelain_20000_files", status, "ms");
    print("refreshProject_20000_files", refresh, "ms");
    print("refreshProject_over_git_status", refresh / status, "x");
    return 0;
}
