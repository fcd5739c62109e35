// Making an agent worktree of a repository of 20,000 files: the longest the
// main thread went without handling its events while makeWorktree ran, and
// its time beside `git worktree add` alone on the same repository in the same
// run. The repository is a clone of a local bare origin, so the fetch is
// real but fast. Medians over repeated runs, warm cache.
#include "BlockingWait.h"
#include "TavornTest.h"
#include "app/AppState.h"
#include "support/Figures.h"
#include "support/SampleRepository.h"

#include "workshop/WorkshopState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace tavorn;
using tavorn::bench::git;
using tavorn::bench::makeSampleRepository;
using tavorn::bench::median;
using tavorn::bench::print;

namespace {

constexpr int folderCount = 200;
constexpr int filesPerFolder = 100;
constexpr int runs = 7;

// The longest gap between two turns of the event loop while it lives.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            m_longest = std::max(m_longest, double(m_since.nsecsElapsed()) / 1e6);
            m_since.restart();
        });
        m_since.start();
        m_timer.start(1);
    }

    double longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_longest = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    test::isolateProcess(home);
    QCoreApplication app(argc, argv);
    const QString seed = home.filePath(u"seed"_s);
    makeSampleRepository(seed, folderCount, filesPerFolder);
    const QString origin = home.filePath(u"origin.git"_s);
    git(home.path(), {u"clone"_s, u"-q"_s, u"--bare"_s, seed, origin});
    const QString repo = home.filePath(u"app"_s);
    git(home.path(), {u"clone"_s, u"-q"_s, origin, repo});
    const QString plain = home.filePath(u"plain"_s);
    QDir().mkpath(plain);

    QList<double> alone;
    QList<double> made;
    QList<double> stalls;
    for (int run = 0; run < runs; ++run) {
        const QString folder = plain + u"/w%1"_s.arg(run);
        QElapsedTimer timer;
        timer.start();
        git(repo,
            {u"worktree"_s, u"add"_s, u"-q"_s, u"--no-track"_s, u"-b"_s, u"plain/%1"_s.arg(run), folder,
             u"origin/main"_s});
        alone.append(double(timer.nsecsElapsed()) / 1e6);
        git(repo, {u"worktree"_s, u"remove"_s, u"--force"_s, folder});

        StallWatch watch;
        timer.restart();
        const AgentWorktree worktree
            = test::blockingWait(WorkshopState::makeAgentWorktree(repo, QUuid::createUuid(), u"bench-%1"_s.arg(run)),
                                 std::chrono::minutes(5));
        made.append(double(timer.nsecsElapsed()) / 1e6);
        stalls.append(watch.longestMs());
        git(repo, {u"worktree"_s, u"remove"_s, u"--force"_s, worktree.folder});
    }
    print("git_worktree_add_20000_files", median(alone), "ms");
    print("makeWorktree_20000_files", median(made), "ms");
    print("makeWorktree_over_git_worktree_add", median(made) / median(alone), "x");
    print("makeWorktree_longest_main_thread_stall", *std::max_element(stalls.begin(), stalls.end()), "ms");
    return 0;
}
