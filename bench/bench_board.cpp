// The board of phases of a product with 500 specs of 20 KB each, spread
// over the six phases and eight areas, shown offscreen at 1600 × 900: the
// main thread's CPU time of the board's redraw after a card is dropped on
// another phase (the model computed afresh and the two columns that change
// given their specs, whose cards count their checklists, questions and
// badges), and of one keystroke in the search box (the filter applied to
// every spec and every column given its specs), both narrowing ("S-" →
// "S-1") and widening back. Medians over repeated runs, less the idle cost
// of the same wait without a drop or a key.
#include "support/BenchHome.h"
#include "support/BenchState.h"
#include "support/Figures.h"
#include "support/SamplePage.h"

#include "app/AppState.h"
#include "backend/LocalStore.h"
#include "platform/Uuid.h"
#include "tasks/BoardView.h"
#include "tasks/PhaseBoard.h"
#include "tasks/PhaseBoardHeader.h"
#include "tasks/PhaseBoardView.h"
#include "tasks/PhaseDrop.h"
#include "ui/style/ThemeApplier.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

using namespace tavorn;

using tavorn::bench::median;
using tavorn::bench::print;
using tavorn::bench::threadCpuMs;

namespace {

constexpr int specCount = 500;
constexpr int pageBytes = 20 * 1024;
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
    ManualClock &clock = session.clock;

    const QList<PageStatus> phases = PhaseBoard::columns();
    const QString content = bench::samplePage(pageBytes);
    for (int n = 0; n < specCount; ++n) {
        LocalPage page = LocalPage::newIn(product.id, std::nullopt, PageKind::spec, n, std::nullopt,
                                          QUuid::createUuid(), clock.now().addSecs(-60 * ((n * 7919) % specCount)));
        page.title = u"Spec %1: el pago con tarjeta y sus errores"_s.arg(n);
        page.content = content;
        page.status = phases[n % phases.size()];
        page.number = n + 1;
        page.area = u"Área %1"_s.arg(n % 8);
        page.dirty = false;
        state.store()->put(page);
    }

    BoardView screen(state);
    screen.resize(1600, 900);
    screen.show();
    settle();
    auto *board = qobject_cast<PhaseBoardView *>(screen.board());
    QLineEdit *field = board->header()->searchField();
    field->setText(u"S-"_s);
    settle();
    if (board->model().count != specCount) {
        std::fprintf(stderr, "the board shows %lld specs\n", qlonglong(board->model().count));
        return 1;
    }

    QList<double> models;
    for (int run = 0; run < runs; ++run) {
        const double start = threadCpuMs();
        const PhaseBoard model = PhaseBoard::of(state, {std::nullopt, u"S-1"_s, false});
        models.append(threadCpuMs() - start);
        if (model.count == 0)
            return 1;
    }
    print("board model of 500 specs of 20 KB, one query", median(models), "ms");

    QList<double> idle;
    for (int i = 0; i < runs; ++i)
        idle.append(cpuMsOf([] {}));
    const double idleMs = median(idle);

    // A spec of the design column, dropped on construction and back.
    const QUuid dropped = board->model().phases[3].first().id;
    QList<double> drops;
    for (int run = 0; run < runs; ++run) {
        const PageStatus to = run % 2 == 0 ? PageStatus::build : PageStatus::design;
        drops.append(std::max(cpuMsOf([&] {
                                  if (!dropOnPhase(state, to, {Uuid::upper(dropped)}))
                                      std::fprintf(stderr, "the drop was refused\n");
                              }) - idleMs,
                              0.0));
        const QList<PageSummary> &column = board->model().phases[to == PageStatus::build ? 4 : 3];
        if (std::none_of(column.cbegin(), column.cend(), [&](const PageSummary &page) { return page.id == dropped; })) {
            std::fprintf(stderr, "the dropped spec is not in its column\n");
            return 1;
        }
    }
    print("board redraw after a drop, 500 specs of 20 KB", median(drops), "ms");

    QList<double> narrowing;
    QList<double> widening;
    for (int run = 0; run < runs; ++run) {
        narrowing.append(std::max(cpuMsOf([&] { QTest::keyClick(field, Qt::Key_1); }) - idleMs, 0.0));
        if (board->model().count >= specCount) {
            std::fprintf(stderr, "the search did not narrow the board\n");
            return 1;
        }
        widening.append(std::max(cpuMsOf([&] { QTest::keyClick(field, Qt::Key_Backspace); }) - idleMs, 0.0));
        if (board->model().count != specCount) {
            std::fprintf(stderr, "the search did not widen the board\n");
            return 1;
        }
    }
    print("board search keystroke, 500 specs of 20 KB, narrowing", median(narrowing), "ms", {16});
    print("board search keystroke, 500 specs of 20 KB, widening", median(widening), "ms", {16});
    return 0;
}
