// The sprint board of a product with 2,000 tasks (half in the backlog, half
// in the running sprint across its four statuses), shown offscreen: the
// main thread's CPU time of the board's lists (backlogTasks and the four
// sprintTasks) and of the board's redraw after one moveTask, that is the
// model computed afresh, the two columns that change updated and the row
// laid out again. Medians over repeated runs, less the idle cost of the same
// wait without a move.
#include "support/BenchHome.h"
#include "support/BenchState.h"
#include "support/Figures.h"

#include "app/AppState.h"
#include "tasks/SprintBoard.h"
#include "tasks/TaskColumn.h"
#include "tasks/TasksState.h"
#include "ui/style/ThemeApplier.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

using namespace tavorn;

using tavorn::bench::median;
using tavorn::bench::print;
using tavorn::bench::threadCpuMs;

namespace {

constexpr int taskCount = 2000;
constexpr int runs = 21;
constexpr int settleMs = 40;

void settle()
{
    bench::settle(settleMs);
}

double cpuMsOf(const std::function<void()> &work)
{
    return bench::cpuMsOf(work, settleMs);
}

} // namespace

int main(int argc, char *argv[])
{
    const bench::BenchHome home;
    QApplication app(argc, argv);
    ThemeApplier theme;

    const QUuid userID = QUuid::createUuid();
    const Product product = bench::benchProduct(userID);
    bench::BenchState session(home, QDateTime(QDate(2026, 3, 9), QTime(10, 0), Qt::UTC), userID, product);
    AppState &state = session.state;

    const QUuid sprintID = QUuid::createUuid();
    TasksState &tasks = state.tasks();
    tasks.setSprints({{sprintID, product.id, u"Sprint 1"_s, u"2026-03-02"_s, u"2026-03-15"_s, std::nullopt}});
    QList<PMTask> list;
    for (int n = 0; n < taskCount; ++n) {
        const bool inSprint = n % 2 == 1;
        const TaskStatus status = inSprint ? TaskStatus::allCases()[(n / 2) % 4] : TaskStatus(TaskStatus::todo);
        list.append({QUuid::createUuid(), product.id, std::nullopt,
                     inSprint ? std::optional<QUuid>(sprintID) : std::nullopt,
                     u"Tarea %1: revisar el texto de la pantalla de pago y sus errores"_s.arg(n), status,
                     double((n * 7919) % taskCount)});
    }
    tasks.setTasks(list);

    QList<double> lists;
    for (int run = 0; run < runs; ++run) {
        const double start = threadCpuMs();
        qsizetype shown = tasks.backlogTasks().size();
        for (const TaskStatus status : TaskStatus::allCases())
            shown += tasks.sprintTasks(status).size();
        lists.append(threadCpuMs() - start);
        if (shown != taskCount) {
            std::fprintf(stderr, "the lists hold %lld tasks\n", qlonglong(shown));
            return 1;
        }
    }
    print("sprint board lists of 2000 tasks", median(lists), "ms");

    SprintBoard board(state);
    board.resize(1400, 900);
    board.show();
    settle();

    QList<double> idle;
    for (int i = 0; i < runs; ++i)
        idle.append(cpuMsOf([] {}));
    const double idleMs = median(idle);

    QList<double> moves;
    for (int run = 0; run < runs; ++run) {
        const QList<PMTask> backlog = tasks.backlogTasks();
        const QUuid moved = backlog[run % backlog.size()].id;
        moves.append(std::max(cpuMsOf([&] { tasks.moveTask(moved, TaskStatus::doing); }) - idleMs, 0.0));
        if (!board.statusColumn(TaskStatus::doing)->holds(moved)) {
            std::fprintf(stderr, "the moved task is not in its column\n");
            return 1;
        }
    }
    print("sprint board redraw after one moveTask", median(moves), "ms");
    return 0;
}
