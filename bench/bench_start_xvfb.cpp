// A start with a maker's whole product: from the exec of a new process to
// the first paint of a 20 KB page, with 5,000 pages in one area of the
// product (its sidebar row open) and, for comparison, with 500 and with 4:
// the widgets at the first paint are those of the rows in view, as many
// with 5,000 pages as with 500. The process
// is this program again, which opens the store, builds the main window on
// the page and says when the page's text first painted (and how many
// widgets the application held then) and when every line was laid out. On
// an X server of its own (scripts/bench), and where KWrite is installed, it
// also times KWrite opening the same page as a file; both first paints are
// also taken the same way from outside, as the moment the screen first
// changes after the exec, and both are settled when the screen stops
// changing: the last change before a second without any, a caret's blink
// aside. The peak memory (VmHWM) of each process is read once it settled,
// at least a second after its first paint. Medians of three interleaved
// runs.
#include "support/BenchHome.h"
#include "support/Figures.h"
#include "support/SamplePage.h"

#include "app/AppState.h"
#include "backend/LocalStore.h"
#include "editor/DocumentColumn.h"
#include "editor/MarkdownTextView.h"
#include "editor/PageEditorView.h"
#include "editor/text/MarkdownDocumentLayout.h"
#include "editor/text/MarkdownTextEdit.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "ui/style/ThemeApplier.h"
#include "ui/window/MainView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

constexpr int runs = 3;
constexpr int bigProduct = 5000;
constexpr int fullView = 500;
constexpr int smallProduct = 4;
// How long after its first paint a process's peak memory is read, at least.
constexpr int memoryAfterMs = 1000;
// How long the screen stays as it is before the start counts as settled.
constexpr int quietMs = 1000;
// A change of the screen no wider than this is a caret blinking.
constexpr int caretWidth = 4;

// The open page: the editor benchmarks' sample, its images on plain http,
// which the image cache refuses before any request.
QString openPageText()
{
    QString content = bench::samplePage(20'000);
    content.replace(u"](https://ejemplo.es/imagen-"_s, u"](http://ejemplo.es/imagen-"_s);
    return content;
}

struct Home
{
    bench::BenchHome home;
    QUuid userID = QUuid::createUuid();
    QUuid productID = QUuid::createUuid();
    QUuid openID;
};

// A product of `count` pages in one area, the last of them the open page.
void fillStore(Home &home, int count)
{
    Product product;
    product.id = home.productID;
    product.workspaceID = home.userID;
    product.name = u"Producto"_s;
    product.slug = u"producto"_s;
    LocalStore store(home.userID);
    store.setProducts({product});
    static const PageKind kinds[] = {PageKind::spec, PageKind::spec, PageKind::decision, PageKind::doc};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int n = 1; n <= count; ++n) {
        LocalPage page = LocalPage::newIn(product.id, std::nullopt, kinds[n % 4], n, std::nullopt, QUuid::createUuid(),
                                          now.addSecs(-n));
        page.area = u"Catálogo"_s;
        page.title = u"Página %1"_s.arg(n);
        page.content = n == count ? openPageText() : bench::shortPage(n);
        page.number = n;
        page.dirty = false;
        page.revision = 0;
        page.serverEditedAt = u"2024-05-01T10:00:00.123456+00:00"_s;
        if (n == count)
            home.openID = page.id;
        store.put(page);
    }
}

// Calls back on the first paint of a widget.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(QWidget *widget, std::function<void()> painted) : m_painted(std::move(painted))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_painted)
            std::exchange(m_painted, nullptr)();
        return false;
    }

private:
    std::function<void()> m_painted;
};

// The started process: the main window on the open page, saying on its
// standard output "painted <widgets>" at the text's first paint and
// "laid_out" once every line is laid out. The parent ends it.
int runChild(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ThemeApplier theme;
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 6)
        return 2;
    ManualClock clock(QDateTime::currentDateTimeUtc());
    UserDefaults defaults(arguments[5]);
    MemoryKeychain keychain;
    AppState state(nullptr, clock, defaults, keychain);
    state.setStore(std::make_unique<LocalStore>(QUuid(arguments[2])));
    state.setSelectedProductID(QUuid(arguments[3]));
    state.setPhase(AppState::Phase::ready);
    state.setSelectedPageID(QUuid(arguments[4]));

    MainView window(state);
    window.resize(1280, 800);
    auto *editor = window.findChild<PageEditorView *>();
    if (!editor) {
        std::fprintf(stderr, "the page editor is not shown\n");
        return 1;
    }
    MarkdownTextEdit *text = editor->column()->editor()->textView();
    bool painted = false;
    PaintWatch watch(text->viewport(), [&painted] {
        painted = true;
        std::printf("painted %lld\n", static_cast<long long>(QApplication::allWidgets().size()));
        std::fflush(stdout);
    });
    auto *layout = static_cast<MarkdownDocumentLayout *>(text->document()->documentLayout());
    QTimer laidOut;
    laidOut.setInterval(1);
    QObject::connect(&laidOut, &QTimer::timeout, &app, [&] {
        if (!painted || !layout->isComplete())
            return;
        laidOut.stop();
        std::printf("laid_out\n");
        std::fflush(stdout);
    });
    laidOut.start();
    window.show();
    return QApplication::exec();
}

QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// Whether `after` differs from `before` by more than a caret: the columns
// holding a changed pixel span more than a caret's width.
bool changedBeyondCaret(const QImage &before, const QImage &after)
{
    if (before.size() != after.size() || before.format() != after.format())
        return true;
    const int lineBytes = int(std::min(before.bytesPerLine(), after.bytesPerLine()));
    const int pixelBytes = std::max(1, before.depth() / 8);
    int left = before.width();
    int right = -1;
    for (int y = 0; y < before.height(); ++y) {
        const uchar *a = before.constScanLine(y);
        const uchar *b = after.constScanLine(y);
        if (std::memcmp(a, b, size_t(lineBytes)) == 0)
            continue;
        for (int x = 0; x < before.width(); ++x) {
            if (std::memcmp(a + x * pixelBytes, b + x * pixelBytes, size_t(pixelBytes)) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (right - left + 1 > caretWidth)
            return true;
    }
    return false;
}

// The process's peak resident memory, in MiB; 0 when unknown.
double peakMiB(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

struct Start
{
    // From the exec, in ms; -1 until seen.
    double painted = -1;
    double onScreen = -1;
    double laidOut = -1;
    // The screen's last change before it stayed still for quietMs.
    double settled = -1;
    double widgets = 0;
    double peak = 0;
};

// Starts `program` and times it to its first paint: as it says it
// (`reports`), and as the screen shows it, when `watchScreen`.
std::optional<Start> timeStart(const QString &program, const QStringList &arguments, const Home &home, bool reports,
                               bool watchScreen)
{
    const QImage before = watchScreen ? grabScreen() : QImage();
    QImage last = before;
    double lastChange = -1;
    Start start;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_DATA_HOME"_s, home.home.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, home.home.path() + u"/config"_s);
    environment.insert(u"XDG_CACHE_HOME"_s, home.home.path() + u"/cache"_s);
    process.setProcessEnvironment(environment);
    QElapsedTimer since;
    QEventLoop loop;
    const auto elapsed = [&since] { return double(since.nsecsElapsed()) / 1e6; };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        while (process.canReadLine()) {
            const QList<QByteArray> words = process.readLine().trimmed().split(' ');
            if (words.first() == "painted" && words.size() == 2) {
                start.painted = elapsed();
                start.widgets = words[1].toInt();
            } else if (words.first() == "laid_out") {
                start.laidOut = elapsed();
            }
        }
    });
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (watchScreen && start.settled < 0) {
            const double now = elapsed();
            QImage screen = grabScreen();
            if (start.onScreen < 0 && screen != before)
                start.onScreen = now;
            if (start.onScreen >= 0 && changedBeyondCaret(last, screen)) {
                lastChange = now;
                last = std::move(screen);
            } else if (lastChange >= 0 && now - lastChange >= quietMs) {
                start.settled = lastChange;
            }
        }
        const double painted = reports ? start.painted : start.onScreen;
        const bool done = painted >= 0 && (!watchScreen || start.settled >= 0) && (!reports || start.laidOut >= 0);
        if (done && elapsed() >= painted + memoryAfterMs) {
            start.peak = peakMiB(process.processId());
            loop.quit();
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
    since.start();
    process.start(program, arguments);
    poll.start();
    loop.exec();
    poll.stop();
    const bool finished = start.peak > 0;
    process.kill();
    process.waitForFinished();
    // The screen back as it was before the next start.
    bench::settle(300);
    if (!finished)
        return std::nullopt;
    return start;
}

double medianOf(const QList<Start> &starts, double Start::*field)
{
    QList<double> values;
    for (const Start &start : starts)
        values.append(start.*field);
    return bench::median(values);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);

    Home small;
    fillStore(small, smallProduct);
    Home full;
    fillStore(full, fullView);
    Home big;
    fillStore(big, bigProduct);
    // What KWrite opens: the same page as a file, with settings of its own.
    const QString file = big.home.path() + u"/pagina.md"_s;
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(openPageText().toUtf8()) < 0) {
            std::fprintf(stderr, "the page file could not be written\n");
            return 1;
        }
    }
    QApplication app(argc, argv);
    const bool onScreen = QGuiApplication::platformName() == u"xcb"_s;
    const QString kwrite = onScreen ? QStandardPaths::findExecutable(u"kwrite"_s) : QString();

    const auto child = [](const Home &home) {
        return QStringList{u"--child"_s, home.userID.toString(QUuid::WithoutBraces),
                           home.productID.toString(QUuid::WithoutBraces), home.openID.toString(QUuid::WithoutBraces),
                           home.home.settingsFile()};
    };
    const QString self = QCoreApplication::applicationFilePath();
    QList<Start> bigs;
    QList<Start> smalls;
    QList<Start> fulls;
    QList<Start> kwrites;
    for (int run = 0; run < runs; ++run) {
        const std::optional<Start> withBig = timeStart(self, child(big), big, true, onScreen);
        const std::optional<Start> withSmall = timeStart(self, child(small), small, true, onScreen);
        const std::optional<Start> withFull = timeStart(self, child(full), full, true, false);
        if (!withBig || !withSmall || !withFull) {
            std::fprintf(stderr, "a start did not paint its page\n");
            return 1;
        }
        bigs.append(*withBig);
        smalls.append(*withSmall);
        fulls.append(*withFull);
        if (!kwrite.isEmpty()) {
            const std::optional<Start> peer = timeStart(kwrite, {file}, big, false, true);
            if (!peer) {
                std::fprintf(stderr, "KWrite did not paint the file\n");
                return 1;
            }
            kwrites.append(*peer);
        }
    }
    // Settling after the screen first changed: the same measure for both.
    const auto settledOf = [](const QList<Start> &starts) { return medianOf(starts, &Start::settled); };

    const double kwritePaint = medianOf(kwrites, &Start::onScreen);
    const double kwritePeak = medianOf(kwrites, &Start::peak);
    const double fullWidgets = medianOf(fulls, &Start::widgets);
    bench::print(u"start_first_paint_5000_pages"_s, medianOf(bigs, &Start::painted), "ms");
    if (onScreen) {
        const double shown = medianOf(bigs, &Start::onScreen);
        if (kwrites.isEmpty())
            bench::print(u"start_first_paint_on_screen_5000_pages"_s, shown, "ms");
        else
            bench::print(u"start_first_paint_on_screen_5000_pages"_s, shown, "ms", {1.5 * kwritePaint});
    }
    bench::print(u"start_laid_out_5000_pages"_s, medianOf(bigs, &Start::laidOut), "ms");
    if (onScreen) {
        if (kwrites.isEmpty())
            bench::print(u"start_settled_on_screen_5000_pages"_s, settledOf(bigs), "ms");
        else
            bench::print(u"start_settled_on_screen_5000_pages"_s, settledOf(bigs), "ms", {2 * settledOf(kwrites)});
    }
    bench::print(u"start_first_paint_4_pages"_s, medianOf(smalls, &Start::painted), "ms");
    // The widgets at the first paint do not grow with the pages.
    bench::print(u"start_widgets_at_first_paint_5000_pages"_s, medianOf(bigs, &Start::widgets), "widgets",
                 {fullWidgets});
    bench::print(u"start_widgets_at_first_paint_500_pages"_s, fullWidgets, "widgets");
    bench::print(u"start_widgets_at_first_paint_4_pages"_s, medianOf(smalls, &Start::widgets), "widgets");
    if (kwrites.isEmpty()) {
        bench::print(u"start_peak_memory_5000_pages"_s, medianOf(bigs, &Start::peak), "MiB");
        std::printf("start_kwrite: not measured (%s)\n", onScreen ? "KWrite is not installed" : "no X server");
    } else {
        bench::print(u"start_peak_memory_5000_pages"_s, medianOf(bigs, &Start::peak), "MiB", {1.5 * kwritePeak});
        bench::print(u"start_first_paint_on_screen_kwrite"_s, kwritePaint, "ms");
        bench::print(u"start_settled_on_screen_kwrite"_s, settledOf(kwrites), "ms");
        bench::print(u"start_peak_memory_kwrite"_s, kwritePeak, "MiB");
    }
    bench::print(u"start_peak_memory_4_pages"_s, medianOf(smalls, &Start::peak), "MiB");
    return 0;
}
