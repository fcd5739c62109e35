// A workshop's changed files: workshopChanges on a worktree of a repository
// of 20,000 files with 500 of them changed (450 edited, 50 new), beside
// `git diff --numstat` alone against the same base in the same run. Medians
// over repeated runs, warm cache.
#include "BlockingWait.h"
#include "StateFixture.h"
#include "platform/GitEnvironment.h"
#include "platform/ProcessRun.h"
#include "support/Figures.h"
#include "support/SampleRepository.h"
#include "workshop/WorkshopState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tavorn;
using tavorn::bench::git;
using tavorn::bench::makeSampleRepository;
using tavorn::bench::medianMs;
using tavorn::bench::print;
using tavorn::bench::writeFile;

namespace {

// 200 folders of 100 files make the 20,000. Changing these, or the two counts below, also calls
// for new figure names at the end, where the sizes are written out.
constexpr int folderCount = 200;
constexpr int filesPerFolder = 100;
constexpr int editedFiles = 450;
constexpr int newFiles = 50;
constexpr int runs = 15;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    const QString repo = root.filePath(u"app"_s);
    makeSampleRepository(repo, folderCount, filesPerFolder);
    const QString folder = root.filePath(u"worktree"_s);
    git(repo, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"tavorn/bench"_s, folder});
    // The commit the worktree starts from. git ends its output with a newline, which would spoil
    // the name as an argument.
    const QString base = QString::fromUtf8(git(folder, {u"rev-parse"_s, u"HEAD"_s})).trimmed();
    // Goes round the folders, then on to the next file: 0 is m0/f0, 200 is m0/f1 and 449 is
    // m49/f2. No file is hit twice, so there are exactly 450 edits.
    for (int i = 0; i < editedFiles; ++i)
        writeFile(folder + u"/src/m%1/f%2.ts"_s.arg(i % folderCount).arg(i / folderCount),
                  "export const value = -1;\n");
    // One new file in each of m0 to m49. Nothing here adds them to git's index, and git diff
    // leaves untracked files out, so the plain command below reports only the edited ones.
    for (int i = 0; i < newFiles; ++i)
        writeFile(folder + u"/src/m%1/nuevo%2.ts"_s.arg(i).arg(i), "export const nuevo = 1;\nexport const otro = 2;\n");

    test::StateFixture fixture;
    fixture.openWithProduct(u"App"_s);
    Workshop workshop;
    workshop.specID = QUuid::createUuid();
    workshop.folder = folder;
    workshop.branch = u"tavorn/bench"_s;
    workshop.base = base;
    // The workshop is written straight into the settings, keyed by its id in upper case without
    // braces, before workshop() is called below.
    fixture.defaults.setValue(u"workshop."_s + workshop.specID.toString(QUuid::WithoutBraces).toUpper(),
                              QString::fromUtf8(QJsonDocument(workshop.toJson()).toJson()));
    WorkshopState &workshops = fixture.state.workshop();
    const auto changes
        = [&] { return test::blockingWait(workshops.workshopChanges(workshop.specID), std::chrono::minutes(2)); };
    // Checks that the edited and the new files are both reported, since timing an incomplete list
    // would mean nothing. It also serves as an unmeasured first call that warms the cache.
    if (const qsizetype count = changes().size(); count != editedFiles + newFiles)
        qFatal("workshopChanges read %lld files", qlonglong(count));

    // Started and awaited from this process as well, so launching git and waiting in the event
    // loop weigh on this figure too.
    const double alone = medianMs(runs, [&] {
        ProcessRequest request;
        request.program = GitEnvironment::program();
        request.arguments = {u"-C"_s, folder, u"diff"_s, u"--numstat"_s, base};
        request.environment = GitEnvironment::unattended();
        test::blockingWait(runProcess(std::move(request)), std::chrono::minutes(2));
    });
    const double listed = medianMs(runs, [&] { changes(); });
    print("git_diff_numstat_500_of_20000_files", alone, "ms");
    print("workshopChanges_500_of_20000_files", listed, "ms");
    // A ratio from one run depends less on the machine than the times do: 60 ms against 40 ms
    // prints 1.5.
    print("workshopChanges_over_git_diff_numstat", listed / alone, "x");
    return 0;
}
