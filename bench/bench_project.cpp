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
#include "support/SampleRepository.h"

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

using tavorn::bench::makeSampleRepository;
using tavorn::bench::medianMs;
using tavorn::bench::print;
using tavorn::bench::writeFile;

namespace {

constexpr int folderCount = 200;
constexpr int filesPerFolder = 100;
constexpr int changedFiles = 200;
constexpr int runs = 15;

// The sample repository with a package.json in its commit, and
// `changedFiles` of its files edited since.
void makeRepository(const QString &folder)
{
    QDir().mkpath(folder);
    writeFile(folder + u"/package.json"_s, R"({"dependencies": {"expo": "51", "@supabase/supabase-js": "2"}})");
    makeSampleRepository(folder, folderCount, filesPerFolder);
    for (int i = 0; i < changedFiles; ++i)
        writeFile(folder + u"/src/m%1/f%2.ts"_s.arg(i).arg(i % filesPerFolder), "export const value = -1;\n");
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
        request.environment = GitEnvironment::unattended();
        test::blockingWait(runProcess(std::move(request)), std::chrono::minutes(2));
    });
    const double refresh
        = medianMs(runs, [&] { test::blockingWait(project.refreshProject(), std::chrono::minutes(2)); });
    print("git_status_porcelain_20000_files", status, "ms");
    print("refreshProject_20000_files", refresh, "ms");
    print("refreshProject_over_git_status", refresh / status, "x");
    return 0;
}
