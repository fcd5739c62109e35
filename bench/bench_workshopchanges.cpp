// A workshop's changed files: workshopChanges on a worktree of a repository
// of 20,000 files with 500 of them changed (450 edited, 50 new), beside
// `git diff --numstat` alone against the same base in the same run. Medians
// over repeated runs, warm cache.
#include "BlockingWait.h"
#include "StateFixture.h"
#include "platform/GitEnvironment.h"
#include "platform/ProcessRun.h"
#include "support/Figures.h"
#include "workshop/WorkshopState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tavorn;
using tavorn::bench::medianMs;
using tavorn::bench::print;

namespace {

constexpr int folderCount = 200;
constexpr int filesPerFolder = 100;
constexpr int editedFiles = 450;
constexpr int newFiles = 50;
constexpr int runs = 15;

QString git(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(u"/usr/bin/git"_s, arguments);
    if (!process.waitForFinished(600'000) || process.exitCode() != 0)
        qFatal("git %s failed: %s", qPrintable(arguments.join(u' ')), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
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
    for (int d = 0; d < folderCount; ++d) {
        const QString sub = folder + u"/src/m%1"_s.arg(d);
        QDir().mkpath(sub);
        for (int f = 0; f < filesPerFolder; ++f)
            write(sub + u"/f%1.ts"_s.arg(f), "export const value = %1;\n"_ba.replace("%1", QByteArray::number(f)));
    }
    git(folder, {u"add"_s, u"-A"_s});
    git(folder, {u"commit"_s, u"-q"_s, u"-m"_s, u"inicio"_s});
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    const QString repo = root.filePath(u"app"_s);
    QDir().mkpath(repo);
    makeRepository(repo);
    const QString folder = root.filePath(u"worktree"_s);
    git(repo, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"tavorn/bench"_s, folder});
    const QString base = git(folder, {u"rev-parse"_s, u"HEAD"_s});
    for (int i = 0; i < editedFiles; ++i)
        write(folder + u"/src/m%1/f%2.ts"_s.arg(i % folderCount).arg(i / folderCount), "export const value = -1;\n");
    for (int i = 0; i < newFiles; ++i)
        write(folder + u"/src/m%1/nuevo%2.ts"_s.arg(i).arg(i), "export const nuevo = 1;\nexport const otro = 2;\n");

    test::StateFixture fixture;
    fixture.openWithProduct(u"App"_s);
    Workshop workshop;
    workshop.specID = QUuid::createUuid();
    workshop.folder = folder;
    workshop.branch = u"tavorn/bench"_s;
    workshop.base = base;
    fixture.defaults.setValue(u"workshop."_s + workshop.specID.toString(QUuid::WithoutBraces).toUpper(),
                              QString::fromUtf8(QJsonDocument(workshop.toJson()).toJson()));
    WorkshopState &workshops = fixture.state.workshop();
    const auto changes
        = [&] { return test::blockingWait(workshops.workshopChanges(workshop.specID), std::chrono::minutes(2)); };
    if (const qsizetype count = changes().size(); count != editedFiles + newFiles)
        qFatal("workshopChanges read %lld files", qlonglong(count));

    const double alone = medianMs(runs, [&] {
        ProcessRequest request;
        request.program = GitEnvironment::program();
        request.arguments = {u"-C"_s, folder, u"diff"_s, u"--numstat"_s, base};
        request.environment = GitEnvironment::forReading();
        test::blockingWait(runProcess(std::move(request)), std::chrono::minutes(2));
    });
    const double listed = medianMs(runs, [&] { changes(); });
    print("git_diff_numstat_500_of_20000_files", alone, "ms");
    print("workshopChanges_500_of_20000_files", listed, "ms");
    print("workshopChanges_over_git_diff_numstat", listed / alone, "x");
    return 0;
}
