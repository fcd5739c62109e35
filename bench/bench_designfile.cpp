// The screen of a Figma file of 1,000 frames, each with its own PNG: the time
// from making the screen to its first paint, and the main thread's time per
// scroll step while the pictures that come into view are read and decoded.
#include "StateFixture.h"

#include "design/DesignFileView.h"
#include "design/DesignImageCache.h"
#include "design/DesignState.h"
#include "design/FrameGrid.h"
#include "services/connections/ConnectionsState.h"
#include "support/BenchHome.h"
#include "support/Figures.h"
#include "ui/style/ThemeApplier.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

const QString key = u"BenchFile01"_s;
constexpr int frameCount = 1000;
constexpr int distinctPictures = 1000;

// A phone-sized screen picture with some structure, so PNG decoding has work.
void writePicture(const QString &path, int seed)
{
    QImage image(390, 844, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 40, 240));
    QPainter painter(&image);
    for (int row = 0; row < 12; ++row) {
        painter.fillRect(20, 60 + row * 64, 350, 44, QColor::fromHsv((seed + row) * 23 % 360, 80, 200));
        painter.drawText(30, 86 + row * 64, u"Elemento %1 de la pantalla %2"_s.arg(row).arg(seed));
    }
    painter.end();
    image.save(path);
}

} // namespace

int main(int argc, char *argv[])
{
    const bench::BenchHome home;
    QApplication app(argc, argv);
    ThemeApplier theme;

    test::StateFixture f;
    Product product = test::StateFixture::makeProduct(u"Alfa"_s);
    product.figmaFiles = {FigmaFileRef{key, u"App"_s}};
    f.openStore({product});
    f.state.setSelectedProductID(product.id);
    f.state.connections().setFigmaLogin(u"ana"_s);

    QTemporaryDir pictures;
    DesignFileState state;
    FigmaFile file;
    file.key = key;
    file.name = u"App"_s;
    file.version = u"1"_s;
    file.lastModified = f.clock.now().addSecs(-3600);
    for (int page = 0; page < 10; ++page) {
        FigmaPage figmaPage{u"0:%1"_s.arg(page), u"Página %1"_s.arg(page + 1), {}};
        for (int i = 0; i < frameCount / 10; ++i) {
            const int n = page * (frameCount / 10) + i;
            const QString id = u"1:%1"_s.arg(n);
            figmaPage.frames.append(FigmaFrame{id, u"S-%1 · Pantalla %2"_s.arg(n % 40).arg(n), 390, 844});
            const QString path = pictures.filePath(u"%1.png"_s.arg(n % distinctPictures));
            if (n < distinctPictures)
                writePicture(path, n);
            state.images.insert(id, QUrl::fromLocalFile(path));
        }
        file.pages.append(figmaPage);
    }
    state.file = file;
    state.fetchedAt = f.clock.now();
    f.state.design().setDesign({{key, state}});

    // First paint: make the screen, lay it out and paint it once.
    QList<double> firstPaint;
    for (int run = 0; run < 5; ++run) {
        DesignImageCache::shared().waitForReads();
        DesignImageCache::shared().clear();
        QElapsedTimer timer;
        timer.start();
        DesignFileView view(f.state, key);
        view.resize(1200, 800);
        view.show();
        QCoreApplication::processEvents();
        const QImage shot = view.grab().toImage();
        firstPaint.append(timer.nsecsElapsed() / 1e6);
        Q_UNUSED(shot);
    }
    bench::print(u"designfile_first_paint"_s, bench::median(firstPaint), "ms");

    // Scrolling: each step moves 120 points and paints, while the pictures
    // of the cards coming into view decode on the pool; the main thread's
    // share is the step's own work plus the results it takes in.
    DesignImageCache::shared().waitForReads();
    DesignImageCache::shared().clear();
    DesignFileView view(f.state, key);
    view.resize(1200, 800);
    view.show();
    QCoreApplication::processEvents();
    FrameGrid *grid = view.grid();
    if (!grid)
        qFatal("the grid is not shown");
    QScrollBar *bar = grid->verticalScrollBar();
    QList<double> steps;
    QList<double> stepsCpu;
    while (bar->value() < bar->maximum() && steps.size() < 300) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = bench::threadCpuMs();
        bar->setValue(bar->value() + 120);
        // The scroll's own update request paints the grid here, once, as
        // the application's event loop does; a repaint() after it would
        // count a second paint the application never makes.
        QCoreApplication::processEvents();
        steps.append(timer.nsecsElapsed() / 1e6);
        stepsCpu.append(bench::threadCpuMs() - cpu);
    }
    DesignImageCache::shared().waitForReads();
    std::sort(steps.begin(), steps.end());
    bench::print(u"designfile_scroll_step_median"_s, bench::median(steps), "ms", {8});
    bench::print(u"designfile_scroll_step_p95"_s, steps.isEmpty() ? 0 : steps[qsizetype(steps.size() * 0.95)], "ms");
    bench::print(u"designfile_scroll_step_cpu_median"_s, bench::median(stepsCpu), "ms");
    bench::print(u"designfile_scroll_steps"_s, double(steps.size()), "steps");
    return 0;
}
