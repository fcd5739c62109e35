// The editor as a person feels it: signed in to the local backend (which
// another device of the user's filled) and synced, the real main window (on
// an X server of its own when scripts/bench runs it) opens a page of 20 KB,
// 200 KB and 1 MB of mixed Markdown, and 200 keys are typed into the middle of it through
// the window, one every 100 ms. For each size it prints
// - the open to its first paint and to the editor settled (wall time, from
//   the event that opens the page),
// - the longest main-thread pass (one event handled, nested ones inside it)
//   until the first paint, and from then until the page is settled (nothing
//   left to style or measure in the background),
// - the main thread's CPU per key (from one key sent to the next: the key,
//   the repaint and whatever else it set off) and the longest pass while
//   typing,
// - the main thread's CPU of the save after the pause in typing.
// TAVORN_BENCH_SIZES ("1mb", "20kb,200kb") picks some of the sizes.
#include "support/BenchHome.h"
#include "support/Figures.h"
#include "support/SamplePage.h"

#include "DevBackend.h"
#include "app/AppState.h"
#include "app/LoginState.h"
#include "backend/Configuration.h"
#include "backend/SupabaseClient.h"
#include "backend/SyncEngine.h"
#include "editor/DocumentColumn.h"
#include "editor/MarkdownTextView.h"
#include "editor/PageDraft.h"
#include "editor/PageEditorView.h"
#include "editor/text/MarkdownDocumentLayout.h"
#include "editor/text/MarkdownTextEdit.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "ui/style/ThemeApplier.h"
#include "ui/window/MainView.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace Qt::StringLiterals;

using namespace tavorn;

using tavorn::bench::median;
using tavorn::bench::print;
using tavorn::bench::threadCpuMs;

namespace {

constexpr int keyCount = 200;
constexpr int keyIntervalMs = 100;

// The application, timing every event it handles from the event loop: one
// such event is one pass of the main thread.
class TimedApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer timer;
        timer.start();
        const bool result = QApplication::notify(receiver, event);
        m_longest = std::max(m_longest, double(timer.nsecsElapsed()) / 1e6);
        --m_depth;
        return result;
    }

    // The longest pass since the last call.
    double takeLongestPass() { return std::exchange(m_longest, 0.0); }

private:
    int m_depth = 0;
    double m_longest = 0;
};

// Runs the event loop until `done` holds, looking every millisecond.
void runUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start();
    if (!done())
        loop.exec();
}

// Sets a flag on the first paint of a widget.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }
};

double mean(const QList<double> &values)
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return values.isEmpty() ? 0 : sum / double(values.size());
}

LocalPage benchPage(const QUuid &product, int number, const QString &title, const QString &content,
                    const QDateTime &now)
{
    LocalPage page
        = LocalPage::newIn(product, std::nullopt, PageKind::spec, number, std::nullopt, QUuid::createUuid(), now);
    page.title = title;
    page.content = content;
    page.number = number;
    page.dirty = false;
    page.revision = 0;
    return page;
}

} // namespace

int main(int argc, char *argv[])
{
    const bench::BenchHome home(qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    TimedApplication app(argc, argv);
    ThemeApplier theme;

    QList<std::pair<QString, int>> sizes{{u"20kb"_s, 20'000}, {u"200kb"_s, 200'000}, {u"1mb"_s, 1'000'000}};
    if (const QString picked = qEnvironmentVariable("TAVORN_BENCH_SIZES"); !picked.isEmpty()) {
        const QStringList names = picked.split(u',');
        sizes.removeIf([&](const auto &size) { return !names.contains(size.first); });
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();

    // The local backend, where another device of the user's already wrote
    // the product and its pages.
    devbackend::DevBackend backend;
    backend.setPasswordIterations(1000);
    if (!backend.start()) {
        std::fprintf(stderr, "the local backend did not start\n");
        return 1;
    }
    const QString email = u"ana@example.com"_s;
    const QString password = u"una-clave-larga-1"_s;
    if (!backend.createUser(email, password)) {
        std::fprintf(stderr, "the local backend refused the account\n");
        return 1;
    }
    const Configuration configuration(QJsonObject{{Configuration::supabaseURLKey, backend.baseUrl().toString()},
                                                  {Configuration::supabaseAnonKeyKey, backend.anonKey()}});
    QUuid startID;
    QList<QUuid> pageIDs;
    QUuid productID;
    try {
        MemoryKeychain deviceKeychain;
        const std::unique_ptr<SupabaseClient> device = SupabaseClient::create(configuration, deviceKeychain);
        QCoro::waitFor(device->signIn(email, password));
        const QJsonArray workspaces = QCoro::waitFor(device->select(u"workspaces"_s));
        const Product product = Product::fromJson(
            QCoro::waitFor(device->insert(u"products"_s,
                                          QJsonObject{{u"workspace_id"_s, workspaces.first().toObject().value(u"id"_s)},
                                                      {u"name"_s, u"Producto"_s},
                                                      {u"slug"_s, u"producto"_s}})));
        productID = product.id;
        const auto write = [&](const LocalPage &page) {
            QCoro::waitFor(device->rpc(u"sync_page"_s, SyncEngine::syncPageParams(page)));
        };
        const LocalPage start = benchPage(product.id, 1, u"Inicio"_s, u"Una página corta."_s, now);
        startID = start.id;
        write(start);
        for (int i = 0; i < sizes.size(); ++i) {
            // Its images on plain http, which the image cache refuses before
            // any request: the 1 MB page would otherwise start thousands of
            // downloads, timed here only by how this machine fails them.
            QString content = bench::samplePage(sizes[i].second);
            content.replace(u"](https://ejemplo.es/imagen-"_s, u"](http://ejemplo.es/imagen-"_s);
            const LocalPage page = benchPage(product.id, i + 2, u"Especificación de "_s + sizes[i].first, content, now);
            pageIDs.append(page.id);
            write(page);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "the pages could not be written to the backend: %s\n", error.what());
        return 1;
    }

    // Tavorn on this machine, signed in as the user does and synced.
    ManualClock clock(now);
    UserDefaults defaults(home.settingsFile());
    MemoryKeychain keychain;
    AppState state(SupabaseClient::create(configuration, keychain, clock), clock, defaults, keychain);
    try {
        QCoro::waitFor(state.start());
        QCoro::waitFor(state.login().signIn(email, password));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "the sign-in failed: %s\n", error.what());
        return 1;
    }
    if (state.phase() != AppState::Phase::ready || !state.localPage(pageIDs.last())) {
        std::fprintf(stderr, "the signed-in app has not got the pages\n");
        return 1;
    }
    state.setSelectedProductID(productID);
    state.setSelectedPageID(startID);

    MainView window(state);
    window.resize(1280, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    bench::settle(200);

    for (int i = 0; i < sizes.size(); ++i) {
        const QString &name = sizes[i].first;
        const QUuid id = pageIDs[i];

        // Opening, as a click in the sidebar would: from inside an event.
        QElapsedTimer sinceOpen;
        MarkdownTextEdit *text = nullptr;
        std::unique_ptr<PaintWatch> watch;
        QTimer::singleShot(0, &window, [&] {
            sinceOpen.start();
            state.setSelectedPageID(id);
            // The screen it replaced may still wait for its deletion.
            for (PageEditorView *screen : window.findChildren<PageEditorView *>()) {
                if (screen->pageID() == id) {
                    text = screen->column()->editor()->textView();
                    watch = std::make_unique<PaintWatch>(text->viewport());
                }
            }
        });
        app.takeLongestPass();
        runUntil([&] { return sinceOpen.isValid(); });
        if (!text) {
            std::fprintf(stderr, "the page editor is not shown\n");
            return 1;
        }
        runUntil([&] { return watch->painted; });
        const double firstPaint = double(sinceOpen.nsecsElapsed()) / 1e6;
        const double longestToFirstPaint = app.takeLongestPass();
        auto *layout = static_cast<MarkdownDocumentLayout *>(text->document()->documentLayout());
        runUntil([&] { return layout->isSettled(); });
        const double settled = double(sinceOpen.nsecsElapsed()) / 1e6;
        bench::settle(300);
        const double longestAfterFirstPaint = app.takeLongestPass();

        // Typing in the middle of a paragraph line of the middle section.
        text->setFocus(Qt::OtherFocusReason);
        const int middle = int(text->text().indexOf(u"que sigue", text->text().size() / 2));
        text->setSelection({middle, 0});
        bench::settle(100);
        app.takeLongestPass();
        const QString keys = u"hola mundo "_s;
        QList<double> marks;
        QTimer typing;
        typing.setInterval(keyIntervalMs);
        QEventLoop typed;
        QObject::connect(&typing, &QTimer::timeout, &typed, [&] {
            marks.append(threadCpuMs());
            if (marks.size() > keyCount) {
                typed.quit();
                return;
            }
            QTest::keyClick(window.windowHandle(), keys[(marks.size() - 1) % keys.size()].toLatin1());
        });
        typing.start();
        typed.exec();
        typing.stop();
        const double longestTyping = app.takeLongestPass();
        QList<double> perKey;
        for (int k = 1; k < marks.size(); ++k)
            perKey.append(marks[k] - marks[k - 1]);
        if (!text->text().contains(u"hola mundo hola"_s)) {
            std::fprintf(stderr, "the keys did not reach the text\n");
            return 1;
        }

        // The save after the pause, less the same wait without one.
        const auto cpuOf = [](const std::function<void()> &work) {
            const double start = threadCpuMs();
            work();
            bench::settle(100);
            return threadCpuMs() - start;
        };
        const double idle = cpuOf([] {});
        app.takeLongestPass();
        const double save = cpuOf([&] { clock.advance(PageDraft::saveDelay); }) - idle;
        const double longestSave = app.takeLongestPass();
        if (!state.localPage(id)->content.contains(u"hola mundo hola"_s)) {
            std::fprintf(stderr, "the draft did not save\n");
            return 1;
        }

        print(u"editorapp_open_first_paint_"_s + name, firstPaint, "ms");
        print(u"editorapp_open_settled_"_s + name, settled, "ms");
        print(u"editorapp_open_longest_pass_to_first_paint_"_s + name, longestToFirstPaint, "ms");
        print(u"editorapp_open_longest_pass_after_first_paint_"_s + name, longestAfterFirstPaint, "ms");
        print(u"editorapp_key_cpu_mean_"_s + name, mean(perKey), "ms", {2});
        print(u"editorapp_key_cpu_median_"_s + name, median(perKey), "ms", {2});
        print(u"editorapp_typing_longest_pass_"_s + name, longestTyping, "ms");
        print(u"editorapp_save_cpu_"_s + name, std::max(save, 0.0), "ms");
        print(u"editorapp_save_longest_pass_"_s + name, longestSave, "ms");

        // Back to the short page, so the next open starts from the same place.
        state.setSelectedPageID(startID);
        bench::settle(300);
    }
    return 0;
}
