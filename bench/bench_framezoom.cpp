// One zoom step of a 4,000 × 10,000 frame shown large: the canvas lays out
// the picture, its 40 pins and the scroll range at the new zoom and repaints
// what is on screen, from 5 % to 800 % and back. The picture is 3,578 ×
// 8,944 (32 megapixels, 128 MB decoded, as large as the image reader takes
// by default), drawn scaled to the frame's units; no step reads it again.
#include "StateFixture.h"

#include "design/DesignImage.h"
#include "design/DesignState.h"
#include "design/FrameCanvas.h"
#include "design/FrameDetail.h"
#include "design/FrameDetailModel.h"
#include "design/FrameZoom.h"
#include "support/Figures.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

const QString key = u"BenchFile01"_s;
const FigmaFrame frame{u"1:1"_s, u"S-1 Pantalla larga"_s, 4000, 10000};

QString writePicture(const QString &folder)
{
    QImage picture(3578, 8944, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int y = 0; y < 8944; y += 200) {
        painter.fillRect(QRect(100, y + 20, 3378, 160), QColor::fromHsv((y / 200) * 7 % 360, 90, 230));
        painter.drawText(QRect(140, y + 40, 3000, 100), u"Bloque %1"_s.arg(y / 200));
    }
    painter.end();
    const QString path = folder + u"/1-1.png"_s;
    picture.save(path);
    return path;
}

DesignFileState fileWithComments(const QString &picture)
{
    DesignFileState state;
    FigmaFile file;
    file.key = key;
    file.version = u"1"_s;
    file.pages = {FigmaPage{u"0:1"_s, u"App"_s, {frame}}};
    state.file = file;
    state.images.insert(frame.id, QUrl::fromLocalFile(picture));
    for (int i = 0; i < 40; ++i) {
        FigmaComment comment;
        comment.id = u"c%1"_s.arg(i);
        comment.message = u"Comentario %1"_s.arg(i);
        comment.user.handle = u"ana"_s;
        comment.createdAt = QDateTime::fromSecsSinceEpoch(1714557600 + i, Qt::UTC);
        comment.clientMeta = FigmaComment::Meta{frame.id, FigmaComment::Point{double(i * 97 % 4000), double(i * 250)}};
        state.comments.append(comment);
    }
    return state;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString picture = writePicture(folder.path());

    test::StateFixture f;
    f.state.design().setDesign({{key, fileWithComments(picture)}});
    FrameDetail detail(f.state, key, frame);
    detail.resize(1280, 900);
    detail.show();
    QSignalSpy read(detail.canvas()->picture(), &DesignImage::imageChanged);
    if (detail.canvas()->picture()->image().isNull() && !read.wait(30000))
        qFatal("the frame picture was not read");

    FrameDetailModel &model = detail.model();
    QWidget *viewport = detail.canvas()->viewport();
    QList<double> steps;
    QList<double> zooms;
    for (double zoom = FrameZoom::minimum; zoom < FrameZoom::maximum; zoom = FrameZoom::zoomedIn(zoom))
        zooms.append(zoom);
    zooms.append(FrameZoom::maximum);
    for (int round = 0; round < 3; ++round) {
        for (int pass = 0; pass < 2; ++pass) {
            for (qsizetype i = 0; i < zooms.size(); ++i) {
                const double zoom = pass == 0 ? zooms[i] : zooms[zooms.size() - 1 - i];
                QElapsedTimer timer;
                timer.start();
                // Without the easing, so one step is one layout and one paint.
                model.pinchEnded();
                model.pinchChanged(zoom / model.zoom());
                viewport->repaint();
                steps.append(double(timer.nsecsElapsed()) / 1e6);
            }
        }
    }
    std::sort(steps.begin(), steps.end());
    bench::print(u"frame_zoom_step_4000x10000_median"_s, bench::median(steps), "ms");
    bench::print(u"frame_zoom_step_4000x10000_p95"_s, steps[qsizetype(double(steps.size()) * 0.95)], "ms");
    bench::print(u"frame_zoom_step_4000x10000_worst"_s, steps.last(), "ms");
    return 0;
}
