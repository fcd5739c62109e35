// The main window shown (offscreen) on a product of 1,000 pages in 20 areas,
// with one page open in the editor: the main thread's CPU time for one save
// after a pause in typing, that is the draft's save into the store and all
// its signals set off (sidebar, switcher, rail, lists, editor, repaint), and
// then the sync's push writing the accepted copy back. Medians over repeated
// runs, less the idle cost of the same wait without a save. A retitle, which
// changes the sidebar's rows, is timed for comparison, and so is the page
// file's atomic write alone, which every write includes.
#include "app/AppState.h"
#include "backend/CacheFile.h"
#include "backend/LocalStore.h"
#include "editor/text/MarkdownTextEdit.h"
#include "platform/Uuid.h"
#include "support/BenchHome.h"
#include "support/BenchState.h"
#include "support/Figures.h"
#include "support/SamplePage.h"
#include "ui/style/ThemeApplier.h"
#include "ui/window/MainView.h"

#include <QApplication>
#include <QJsonDocument>
#include <QTextCursor>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

using namespace tavorn;

using tavorn::bench::median;
using tavorn::bench::print;
using tavorn::bench::threadCpuMs;

namespace {

constexpr int pageCount = 1000;
constexpr int areaCount = 20;
constexpr int runs = 21;
// Long enough for every deferred rebuild, deletion and repaint to run.
constexpr int settleMs = 60;

void settle()
{
    bench::settle(settleMs);
}

double cpuMsOf(const std::function<void()> &work)
{
    return bench::cpuMsOf(work, settleMs);
}

LocalPage benchPage(const QUuid &product, int n, const QDateTime &now)
{
    static const PageKind kinds[] = {PageKind::spec, PageKind::spec,     PageKind::spec,      PageKind::decision,
                                     PageKind::doc,  PageKind::decision, PageKind::changelog, PageKind::doc};
    const PageKind kind = kinds[n % 8];
    const std::optional<PageStatus> status
        = kind == PageKind::changelog ? std::optional<PageStatus>(PageStatus::published) : std::nullopt;
    LocalPage page = LocalPage::newIn(product, std::nullopt, kind, n, status, QUuid::createUuid(), now.addSecs(-n));
    page.title = kind == PageKind::changelog ? u"Versión 1.%1"_s.arg(n) : u"Página %1"_s.arg(n);
    page.slug = u"pagina-%1"_s.arg(n);
    page.content = bench::shortPage(n);
    page.number = n;
    if (kind != PageKind::changelog)
        page.area = u"Área %1"_s.arg(n % areaCount);
    page.dirty = false;
    page.revision = 0;
    page.serverEditedAt = u"2024-05-01T10:00:00.123456+00:00"_s;
    return page;
}

// What the sync's push stores once the backend took the page: the same page,
// clean, with the backend's edit time.
LocalPage acceptedCopy(LocalPage page, int run)
{
    page.dirty = false;
    page.serverEditedAt = u"2024-05-01T10:%1:00.000000+00:00"_s.arg(run % 60, 2, 10, QChar(u'0'));
    return page;
}

} // namespace

int main(int argc, char *argv[])
{
    const bench::BenchHome home;
    QApplication app(argc, argv);
    ThemeApplier theme;

    const QUuid userID = QUuid::createUuid();
    const Product product = bench::benchProduct(userID);
    const QDateTime start = QDateTime::currentDateTimeUtc();
    QUuid openID;
    {
        LocalStore store(userID);
        store.setProducts({product});
        for (int n = 1; n <= pageCount; ++n) {
            LocalPage page = benchPage(product.id, n, start);
            if (n == 1) {
                // The open page, long enough to scroll: at some heights just
                // above the editor's the scroll bar comes and goes and the
                // text's layout restarts without end, which would swamp
                // these figures.
                openID = page.id;
                page.content = page.content.repeated(12);
            }
            store.put(page);
        }
    }

    bench::BenchState session(home, start, userID, product);
    AppState &state = session.state;
    ManualClock &clock = session.clock;
    state.setPhase(AppState::Phase::ready);
    state.setSelectedPageID(openID);

    MainView view(state);
    view.resize(1280, 800);
    view.show();
    settle();
    auto *text = view.findChild<MarkdownTextEdit *>();
    if (!text || state.pages().size() != pageCount) {
        std::fprintf(stderr, "the page editor is not shown\n");
        return 1;
    }

    QList<double> idle;
    for (int i = 0; i < runs; ++i)
        idle.append(cpuMsOf([] {}));
    const double idleMs = median(idle);

    QList<double> saves;
    QList<double> pushes;
    QList<double> totals;
    for (int run = 0; run < runs; ++run) {
        // A typed character, then the pause after which the draft saves.
        QTextCursor cursor(text->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u"x"_s);
        settle();
        const double save = cpuMsOf([&] { clock.advance(std::chrono::milliseconds(600)); }) - idleMs;
        const LocalPage saved = state.localPage(openID).value();
        if (!saved.dirty || !saved.content.endsWith(u'x')) {
            std::fprintf(stderr, "the draft did not save\n");
            return 1;
        }
        const double push = cpuMsOf([&] { state.store()->put(acceptedCopy(saved, run)); }) - idleMs;
        saves.append(std::max(save, 0.0));
        pushes.append(std::max(push, 0.0));
        totals.append(std::max(save + push, 0.0));
    }

    QList<double> retitles;
    for (int run = 0; run < runs; ++run) {
        const QUuid id = state.pages().at(run * 7).id;
        retitles.append(std::max(
            cpuMsOf([&] { state.saveLocal(id, u"Página retitulada %1"_s.arg(run), std::nullopt); }) - idleMs, 0.0));
    }

    QList<double> fileWrites;
    const QByteArray bytes = QJsonDocument(state.localPage(openID)->toJson()).toJson(QJsonDocument::Compact);
    const QString file = state.store()->folder() + u"pages/"_s + Uuid::lower(openID) + u".json"_s;
    for (int run = 0; run < runs; ++run) {
        const double start = threadCpuMs();
        CacheFile::write(bytes, file);
        fileWrites.append(threadCpuMs() - start);
    }

    print("sidebar_content_save_1000_pages", median(saves), "ms", {2});
    print("sidebar_push_write_1000_pages", median(pushes), "ms");
    print("sidebar_content_save_and_push_1000_pages", median(totals), "ms");
    print("sidebar_retitle_1000_pages", median(retitles), "ms");
    print("sidebar_page_file_write", median(fileWrites), "ms");
    return 0;
}
