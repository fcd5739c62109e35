/*
 * Draws one frame at a zoom inside a scroll area, with the pins and the composer as widgets above
 * the picture. Input goes to the FrameDetailModel and returns as signals: a pinch, Ctrl+wheel or
 * click calls the model, zoomChanged leads through followZoom to showZoom, and changed leads to
 * redraw. Both ways end in layoutContent, which sets every position from m_shownZoom; during an
 * animation that value differs from the model's zoom. The picture's URL is kept up to date apart
 * from this, by syncImage.
 */
#include "design/FrameCanvas.h"

#include "app/AppState.h"
#include "design/DesignImage.h"
#include "design/DesignState.h"
#include "design/FrameDetailModel.h"
#include "design/FramePinComposer.h"
#include "design/FrameZoom.h"
#include "design/PinView.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/Theme.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// An unknown key gives a default file without images, so a missing file and a missing image both
// end as nullopt.
std::optional<QUrl> imageOf(AppState &state, const QString &key, const QString &frameID)
{
    const DesignFileState file = state.design().design().value(key);
    const auto found = file.images.constFind(frameID);
    if (found == file.images.cend())
        return std::nullopt;
    return *found;
}

// Rounds up so that a part of a pixel is not cut off: 100.2 × 50 becomes 101 × 50.
QSize ceiled(QSizeF size)
{
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

constexpr double cornerRadius = 8;

QPainterPath roundedShape(const QRect &rect)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect), cornerRadius, cornerRadius);
    return shape;
}

} // namespace

FrameCanvas::FrameCanvas(AppState &state, FrameDetailModel &model, QWidget *parent)
    : QScrollArea(parent), m_state(state), m_model(model), m_shownZoom(model.zoom())
{
    setObjectName(u"canvas"_s);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);

    // Pins and composer are later added to m_content beside m_picture, not inside it, so the
    // picture's edge does not cut them. The scroll area owns m_content from setWidget on.
    m_content = new QWidget;
    m_content->setObjectName(u"canvasContent"_s);
    m_picture = new QWidget(m_content);
    m_picture->setObjectName(u"picture"_s);
    m_image = new DesignImage(imageOf(state, model.fileKey(), model.frame().id), m_picture);
    for (QWidget *layer : {m_content, m_picture, static_cast<QWidget *>(m_image)})
        layer->installEventFilter(this);
    setWidget(m_content);

    m_animation.setDuration(120);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { showZoom(value.toDouble()); });
    // The eased values may end a rounding away from the zoom itself.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] { showZoom(m_model.zoom()); });
    connect(&model, &FrameDetailModel::zoomChanged, this, &FrameCanvas::followZoom);
    connect(&model, &FrameDetailModel::changed, this, &FrameCanvas::redraw);
    connect(&state.design(), &DesignState::designChanged, this, &FrameCanvas::syncImage);
    redraw();
}

// The URLs are compared first, so a design change that leaves this frame's picture alone does not
// set it again.
void FrameCanvas::syncImage()
{
    const std::optional<QUrl> url = imageOf(m_state, m_model.fileKey(), m_model.frame().id);
    if (url != m_image->url())
        m_image->setUrl(url);
}

// An animation starts from the zoom drawn now, not from the last one asked for, so a second change
// midway goes on without a jump. A hidden canvas takes the new zoom at once.
void FrameCanvas::followZoom(bool animated)
{
    m_animation.stop();
    if (!animated || !isVisible()) {
        showZoom(m_model.zoom());
        return;
    }
    m_animation.setStartValue(m_shownZoom);
    m_animation.setEndValue(m_model.zoom());
    m_animation.start();
}

// Keeps the anchor in frame points: with a viewport 800 wide scrolled to 200 and the picture at x
// 40, zoom 1 gives (200 + 400 - 40) / 1 = 560. At zoom 2, with the picture still at 40, that point
// lies at 1160, so the bar goes to 760. The zoom must not be 0, as the next call divides by it.
void FrameCanvas::showZoom(double zoom)
{
    // The frame point at the centre of the canvas stays there.
    const QPointF centre(horizontalScrollBar()->value() + viewport()->width() / 2.0,
                         verticalScrollBar()->value() + viewport()->height() / 2.0);
    const QPointF anchor = (centre - QPointF(m_picture->pos())) / m_shownZoom;
    m_shownZoom = zoom;
    // Has to run before the bars are set: it moves the picture and resizes the content, which
    // changes the bars' range, and setValue clamps to that range.
    layoutContent();
    const QPointF moved = anchor * zoom + QPointF(m_picture->pos());
    horizontalScrollBar()->setValue(int(std::lround(moved.x() - viewport()->width() / 2.0)));
    verticalScrollBar()->setValue(int(std::lround(moved.y() - viewport()->height() / 2.0)));
}

// The content is never smaller than the viewport, which centres a small picture: 300 wide in a
// viewport of 800, with margins that fit, it starts at x 250. A larger one starts at the margin.
void FrameCanvas::layoutContent()
{
    const QSize display = ceiled(FrameZoom::displaySize(m_model.frameSize(), m_shownZoom));
    const int margin = int(FrameZoom::margin);
    const QSize content(std::max(display.width() + 2 * margin, viewport()->width()),
                        std::max(display.height() + 2 * margin, viewport()->height()));
    m_content->resize(content);
    const QPoint origin((content.width() - display.width()) / 2, (content.height() - display.height()) / 2);
    m_picture->setGeometry(QRect(origin, display));
    m_image->setGeometry(m_picture->rect());

    const QList<FramePin> pins = m_model.comments().pins;
    QList<QPointF> points;
    for (const FramePin &pin : pins)
        points.append(pin.point);
    // The origins are worked out for all points together and read by index, so they must stay in
    // the order of the pins. A pin that has no view yet is skipped until redraw makes one.
    const QList<QPointF> pinOrigins = FrameZoom::pinOrigins(points, m_shownZoom);
    for (qsizetype i = 0; i < pins.size(); ++i) {
        if (PinView *view = m_pins.value(pins[i].comment.id))
            view->placeAt(QPointF(origin) + pinOrigins[i]);
    }
    if (const std::optional<QPointF> &pending = m_model.pending()) {
        if (m_pendingPin)
            m_pendingPin->placeAt(QPointF(origin) + FrameZoom::pinOrigin(*pending, m_shownZoom));
        if (m_composer) {
            const QPointF at = QPointF(origin) + FrameZoom::composerOrigin(*pending, m_shownZoom);
            m_composer->move(int(std::lround(at.x())), int(std::lround(at.y())));
        }
    }
}

// Reuses the view of each comment still pinned: views are taken out of m_pins one by one, and
// those left over belong to pins that are gone and are deleted. Layout comes last, because new
// views have no position before it.
void FrameCanvas::redraw()
{
    const FrameCommentsModel comments = m_model.comments();
    QHash<QString, PinView *> kept;
    for (qsizetype i = 0; i < comments.pins.size(); ++i) {
        const FramePin &pin = comments.pins[i];
        const int number = int(i) + 1;
        PinView *view = m_pins.take(pin.comment.id);
        // Number and resolved state are given to the constructor, so a change of either needs a
        // new view. If the first of three pins goes, the others become 1 and 2 and are both made
        // again.
        if (view && (view->number() != number || view->isResolved() != pin.comment.isResolved())) {
            delete view;
            view = nullptr;
        }
        if (!view) {
            view = new PinView(number, pin.comment.isResolved(), false, m_content);
            view->setObjectName(u"pin-"_s + pin.comment.id);
            view->setToolTip(plainToolTip(pin.comment.user.handle + u": "_s + pin.comment.message));
            view->setAccessibleName(u"Comentario %1"_s.arg(number));
            const QString id = pin.comment.id;
            connect(view, &QAbstractButton::clicked, this, [this, id] { m_model.select(id); });
            view->show();
        }
        view->setSelected(m_model.highlighted() == pin.comment.id);
        // A later pin lies over an earlier one it was moved beside.
        view->raise();
        kept.insert(pin.comment.id, view);
    }
    qDeleteAll(m_pins);
    m_pins = kept;

    if (m_model.pending()) {
        if (!m_pendingPin) {
            m_pendingPin = new PinView(std::nullopt, false, true, m_content);
            m_pendingPin->setObjectName(u"pendingPin"_s);
            m_pendingPin->show();
        }
        m_pendingPin->raise();
        // Only a composer just made takes the focus; later redraws leave it where the user has put
        // it.
        const bool opened = !m_composer;
        if (opened) {
            m_composer = new FramePinComposer(m_model, m_content);
            m_composer->show();
        }
        m_composer->redraw();
        m_composer->raise();
        if (opened)
            m_composer->focusText();
    } else {
        delete m_pendingPin;
        m_pendingPin = nullptr;
        delete m_composer;
        m_composer = nullptr;
    }
    m_picture->setCursor(m_model.commenting() ? Qt::CrossCursor : Qt::ArrowCursor);
    layoutContent();
}

// Reports the size of the whole canvas, since viewport() shrinks when scroll bars appear and would
// make the fit depend on them.
void FrameCanvas::reportViewport()
{
    m_model.setViewport(QSizeF(size()));
}

void FrameCanvas::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // After the layouts of the screen have given the canvas its size.
    QTimer::singleShot(0, this, &FrameCanvas::reportViewport);
}

void FrameCanvas::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The picture, the pins and the composer are cut at the rounded corners.
    viewport()->setMask(QRegion(roundedShape(viewport()->rect()).toFillPolygon().toPolygon()));
    layoutContent();
    // A new size is reported only while the model counts as fitted, so a zoom the user chose
    // survives a resize. Before the first show the size is not final and is held back.
    if (m_shown && m_model.fitted())
        reportViewport();
}

// Each zoom event carries only its own change, while the model is given the total since the pinch
// began: two events of 0.1 make 1.1, then 1.21. Begin and end both reset the total to 1.
void FrameCanvas::nativeGesture(QNativeGestureEvent *event)
{
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
        m_magnification = 1;
        m_model.pinchEnded();
        break;
    case Qt::ZoomNativeGesture:
        m_magnification *= 1 + event->value();
        m_model.pinchChanged(m_magnification);
        break;
    case Qt::EndNativeGesture:
        m_magnification = 1;
        m_model.pinchEnded();
        break;
    default:
        return;
    }
    event->accept();
}

// Returns false without Ctrl, which leaves the event to the scroll area for plain scrolling.
bool FrameCanvas::wheel(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    // The angle comes in eighths of a degree: a notch of 120 is 15°, so the magnification is one
    // step, and -120 gives 1 / step. A sideways turn counts when there is no vertical one.
    const QPoint delta = event->angleDelta();
    const double degrees = (delta.y() != 0 ? delta.y() : delta.x()) / 8.0;
    // A notch of a mouse wheel (15°) is one zoom step.
    const auto magnification = [](double turned) { return std::pow(FrameZoom::step, turned / 15.0); };
    switch (event->phase()) {
    case Qt::ScrollBegin:
        m_wheelDegrees = 0;
        m_model.pinchEnded();
        break;
    case Qt::ScrollUpdate:
    case Qt::ScrollMomentum:
        // Degrees are summed and the power is taken of the sum, so the model gets the
        // magnification since the scroll began, as with a pinch.
        m_wheelDegrees += degrees;
        m_model.pinchChanged(magnification(m_wheelDegrees));
        break;
    case Qt::ScrollEnd:
        m_wheelDegrees = 0;
        m_model.pinchEnded();
        break;
    // A wheel without phases sends no begin or end, so each event is a whole pinch of its own,
    // after closing one that may still be running.
    case Qt::NoScrollPhase:
        m_model.pinchEnded();
        m_model.pinchChanged(magnification(degrees));
        m_model.pinchEnded();
        break;
    }
    event->accept();
    return true;
}

bool FrameCanvas::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    // Returning true ends the paint here, with the rounded background as all that is drawn on the
    // viewport itself.
    case QEvent::Paint: {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedShape(viewport()->rect()), Theme::color(Theme::window));
        return true;
    }
    case QEvent::Wheel:
        if (wheel(static_cast<QWheelEvent *>(event)))
            return true;
        break;
    case QEvent::NativeGesture:
        nativeGesture(static_cast<QNativeGestureEvent *>(event));
        return true;
    default:
        break;
    }
    return QScrollArea::viewportEvent(event);
}

bool FrameCanvas::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        nativeGesture(static_cast<QNativeGestureEvent *>(event));
        return true;
    }
    if (watched == m_picture && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Outside comment mode the press goes on to the base class. The position passed on is
        // relative to the picture's corner, in pixels as drawn.
        if (mouse->button() == Qt::LeftButton && m_model.commenting()) {
            m_model.clickPicture(mouse->position());
            return true;
        }
    }
    // QScrollArea watches its widget through this same filter to update the scroll bars when the
    // content is resized, so other events must reach it.
    return QScrollArea::eventFilter(watched, event);
}

} // namespace tavorn
