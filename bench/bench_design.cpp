// Loading a Figma file of 2,000 frames whose answer is about 10 MB, from
// tavorn-services on a thread of its own: the longest stall of the main
// thread while the file, its comments and its 2,000 frame PNGs load, and the
// time until the file is there. Then the threads of a frame among 5,000
// comments.
#include "BlockingWait.h"
#include "FigmaServices.h"
#include "StateFixture.h"

#include "design/DesignState.h"
#include "design/FigmaAnswers.h"
#include "services/connections/ConnectionsState.h"
#include "support/Figures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <ctime>

using namespace Qt::StringLiterals;
using namespace tavorn;
using tavorn::test::blockingWait;
using tavorn::test::FigmaServices;

namespace {

const QString key = u"BenchFile01"_s;
constexpr int frameCount = 2000;
constexpr int commentCount = 5000;

// Frames with the layers Figma sends at depth 3, padded to about 5 KB each.
QJsonObject largeFile()
{
    QJsonArray frames;
    for (int i = 0; i < frameCount; ++i) {
        QJsonArray layers;
        for (int j = 0; j < 24; ++j) {
            QJsonObject layer = FigmaServices::node(u"%1:%2"_s.arg(i + 10).arg(j), u"TEXT"_s, {},
                                                    u"Texto de la capa %1 de la pantalla %2"_s.arg(j).arg(i));
            layer.insert(u"characters"_s, u"Un texto de ejemplo que ocupa su sitio en la respuesta"_s);
            layer.insert(u"absoluteBoundingBox"_s,
                         QJsonObject{{u"x"_s, j * 10}, {u"y"_s, j * 20}, {u"width"_s, 320}, {u"height"_s, 24}});
            layers.append(layer);
        }
        QJsonObject frame = FigmaServices::frame(u"1:%1"_s.arg(i), u"S-%1 · Pantalla"_s.arg(i % 40));
        frame.insert(u"children"_s, layers);
        frames.append(frame);
    }
    return FigmaServices::fileWith(QJsonArray{FigmaServices::node(u"0:1"_s, u"CANVAS"_s, frames, u"App"_s)});
}

// The stand-in on a thread of its own, so its work is not the main thread's.
class StandInThread final : public QThread
{
public:
    explicit StandInThread(QJsonObject file) : m_file(std::move(file)) { }

    void run() override
    {
        stubs = std::make_unique<servicestubs::ServiceStubs>();
        auto &figma = stubs->stub<servicestubs::FigmaStub>();
        figma.addToken(FigmaServices::token, u"ana"_s);
        figma.setFile(key, m_file);
        stubs->start();
        ready.release();
        exec();
        stubs.reset();
    }

    std::unique_ptr<servicestubs::ServiceStubs> stubs;
    QSemaphore ready;

private:
    QJsonObject m_file;
};

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The longest gap between turns of the main thread's event loop, and how
// much of it the thread spent running: the rest it waited, for the disk, a
// lock or, on a loaded machine, a free core.
class StallWatch final : public QObject
{
public:
    StallWatch()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            if (now - m_last > m_longest) {
                m_longest = now - m_last;
                m_longestRunning = cpu - m_lastCpu;
            }
            m_last = now;
            m_lastCpu = cpu;
        });
        m_clock.start();
        m_lastCpu = threadCpuNs();
        m_timer.start();
    }
    double longestMs() const { return double(m_longest) / 1e6; }
    double longestRunningMs() const { return double(m_longestRunning) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longestRunning = 0;
};

void loadTheLargeFile()
{
    const QJsonObject file = largeFile();
    bench::print(u"design_file_answer"_s, double(QJsonDocument(file).toJson(QJsonDocument::Compact).size()) / 1e6,
                 "MB");
    StandInThread standIn(file);
    standIn.start();
    standIn.ready.acquire();

    test::StateFixture f;
    FigmaEndpoints endpoints;
    endpoints.api = standIn.stubs->baseUrl(servicestubs::FigmaStub::serviceName);
    endpoints.allowLoopbackHttp = true;
    f.state.design().setEndpoints(endpoints);
    f.state.connections().setFigmaToken(FigmaServices::token);
    QDir(DesignState::cacheRoot()).removeRecursively();

    QElapsedTimer elapsed;
    double toFile = -1;
    QObject::connect(&f.state.design(), &DesignState::designChanged, &f.state, [&] {
        if (toFile < 0 && f.state.design().design().value(key).file)
            toFile = double(elapsed.nsecsElapsed()) / 1e6;
    });
    double stallToFile = 0;
    {
        StallWatch watch;
        elapsed.start();
        QObject::connect(&f.state.design(), &DesignState::designChanged, &watch, [&] {
            if (stallToFile == 0 && f.state.design().design().value(key).file)
                stallToFile = watch.longestMs();
        });
        blockingWait(f.state.design().loadDesign(key, true), std::chrono::minutes(5));
        bench::print(u"design_load_longest_stall_until_file"_s, stallToFile, "ms", {16});
        bench::print(u"design_load_longest_stall_with_images"_s, watch.longestMs(), "ms", {16});
        bench::print(u"design_load_longest_stall_running"_s, watch.longestRunningMs(), "ms");
    }
    bench::print(u"design_load_time_to_file"_s, toFile, "ms", {300});
    bench::print(u"design_load_time_with_images"_s, double(elapsed.nsecsElapsed()) / 1e6, "ms");
    bench::print(u"design_load_images"_s, double(f.state.design().design().value(key).images.size()), "PNGs");

    standIn.quit();
    standIn.wait();
}

void threadsOfManyComments()
{
    QJsonArray comments;
    for (int i = 0; i < commentCount; ++i) {
        const QString frame = u"1:%1"_s.arg(i % 50);
        const QString createdAt = QDateTime::fromSecsSinceEpoch(1714557600 + i, Qt::UTC).toString(Qt::ISODate);
        // Two in three are replies to a root of the same frame.
        const QString parent = i % 3 == 0 ? QString() : u"c%1"_s.arg(i - i % 3);
        comments.append(FigmaServices::comment(u"c%1"_s.arg(i), createdAt, frame, parent, i % 7 == 0));
    }
    test::StateFixture f;
    DesignFileState state;
    state.comments = FigmaAnswers::comments(QJsonDocument(QJsonObject{{u"comments"_s, comments}}).toJson());
    f.state.design().setDesign({{key, state}});
    qsizetype listed = 0;
    const double ms = bench::medianMs(51, [&] { listed = f.state.design().threads(key, u"1:7"_s).size(); });
    bench::print(u"design_threads_5000_comments"_s, ms, "ms");
    bench::print(u"design_threads_listed"_s, double(listed), "threads");
}

} // namespace

int main(int argc, char *argv[])
{
    // The frame cache goes to a folder of its own, never the user's.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    QApplication app(argc, argv);
    loadTheLargeFile();
    threadsOfManyComments();
    return 0;
}
