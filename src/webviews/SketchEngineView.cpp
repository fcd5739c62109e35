/*
 * Shows a sketch as a web page and turns mouse input on it into clicks and zooming. New content
 * becomes a page and a pin layer: a changed page is published to the scheme and opened, while
 * changed pins alone are put by script into the document already shown. The end of a load decides
 * between the page and the failure label, then catches up on pins that changed meanwhile and on
 * the scroll place. Input is watched by an event filter on the engine's own widget, and a click is
 * reported on a later turn of the event loop.
 */
#include "SketchEngineView.h"
#include "ui/style/BoxLayouts.h"

#include "sketches/SketchDocument.h"
#include "sketches/SketchPoint.h"
#include "webviews/SketchProfile.h"
#include "webviews/SketchWebPage.h"

#include <QApplication>
#include <QChildEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The zoom range the web engine accepts.
constexpr double minimumZoom = 0.25;
constexpr double maximumZoom = 5;
// One notch of Ctrl+wheel.
constexpr double wheelStep = 1.1;

} // namespace

SketchEngineView::SketchEngineView(QWidget *parent)
    : SketchWebView(parent),
      m_profile(SketchProfile::shared()),
      m_web(new QWebEngineView(this)),
      m_page(new SketchWebPage(&m_profile->profile(), m_web)),
      m_failure(failureLabel(this))
{
    auto *layout = Box::column(this);
    layout->addWidget(m_web);
    m_failure->hide();
    layout->addWidget(m_failure);
    // The engine's menu offers reloading, saving and the page's source.
    m_web->setContextMenuPolicy(Qt::NoContextMenu);
    // Mouse input reaches the widget the engine puts in the view, its focus
    // proxy, made again when the page's renderer is.
    m_web->installEventFilter(this);
    m_web->setPage(m_page);
    // A proxy that exists by now may have been added before the filter was in place, so it gets
    // the filter here. Installing it twice on one object still delivers each event once.
    if (QWidget *proxy = m_web->focusProxy())
        proxy->installEventFilter(this);
    connect(m_page, &QWebEnginePage::loadFinished, this, &SketchEngineView::loadFinished);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status) {
                // Recorded for a normal end too, so that a later change of pins loads the document
                // anew instead of running a script in a page without a renderer.
                m_document = Document::failed;
                if (status != QWebEnginePage::NormalTerminationStatus)
                    showFailure();
            });
}

SketchEngineView::~SketchEngineView()
{
    // The scheme is shared with other views and may outlive this one, so without this the
    // document's bytes would stay in memory with them.
    m_profile->scheme().withdraw(m_page->document());
    // The page answers the scripts still out as it goes.
    m_ending = true;
    // Pages must go before their profile.
    delete m_web;
}

void SketchEngineView::setContent(const SketchWebContent &content)
{
    // Set ahead of the early returns below, which would otherwise leave a changed value unused.
    m_interactive = content.interactive;
    QString page = SketchDocument::page(content);
    QString pins = SketchDocument::pinLayer(content);
    // An empty document address means that nothing has been opened yet, so the first content is
    // loaded whatever m_loaded holds.
    if (page == m_loaded && !m_page->document().isEmpty()) {
        if (pins == m_pins)
            return;
        m_pins = std::move(pins);
        if (m_document == Document::shown)
            placePins();
        else if (m_document == Document::failed)
            load();
        // A load under way places them when it ends.
        return;
    }
    m_loaded = std::move(page);
    m_pins = std::move(pins);
    load();
}

void SketchEngineView::load()
{
    // A reload asked for while one is under way keeps the place read before
    // the first: the new document is still at its top.
    if (!m_restore && !m_page->document().isEmpty())
        m_restore = SketchPoint::scrollOffset(m_page->scrollPosition(), m_page->zoomFactor());
    SketchScheme &scheme = m_profile->scheme();
    scheme.withdraw(m_page->document());
    m_failure->hide();
    m_web->show();
    m_document = Document::loading;
    // The published text already carries these pins, so loadFinished runs no pin script unless
    // m_pins changes before the load ends.
    m_placedPins = m_pins;
    m_page->open(scheme.publish(m_loaded + m_pins));
}

void SketchEngineView::placePins()
{
    m_placedPins = m_pins;
    const QUrl document = m_page->document();
    // Scripts in the application world run although the profile turns JavaScript off for the
    // page's own world.
    m_page->runJavaScript(SketchDocument::pinScript(document, m_pins), QWebEngineScript::ApplicationWorld,
                          [self = QPointer(this), document](const QVariant &placed) {
                              // Another document since has its own pins.
                              if (!self || self->m_ending || self->m_page->document() != document || placed.toBool())
                                  return;
                              self->load();
                          });
}

void SketchEngineView::setScrollBarsShown(bool shown)
{
    m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, shown);
}

bool SketchEngineView::showsFailure() const
{
    // isHidden tells what was asked of the label itself; isVisible would also be false while a
    // parent is not shown.
    return !m_failure->isHidden();
}

void SketchEngineView::showFailure()
{
    m_web->hide();
    m_failure->show();
}

void SketchEngineView::setOnClick(std::function<void(QPointF)> onClick)
{
    m_onClick = std::move(onClick);
}

void SketchEngineView::loadFinished(bool ok)
{
    // A refused navigation also ends as a failed load; only the document's
    // own failing says the sketch cannot be shown.
    if (m_page->url() != m_page->document())
        return;
    if (!ok) {
        m_document = Document::failed;
        showFailure();
        return;
    }
    m_document = Document::shown;
    if (m_pins != m_placedPins)
        placePins();
    // A failed load returns above with m_restore still set, so the next load that succeeds puts
    // the place back.
    if (!m_restore)
        return;
    const QString script = SketchPoint::scrollScript(*m_restore);
    m_restore.reset();
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

bool SketchEngineView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_web) {
        if (event->type() == QEvent::ChildAdded) {
            // Each child widget gets the filter, and the focusProxy test below picks the one whose
            // events count.
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                child->installEventFilter(this);
        }
        return false;
    }
    if (watched != m_web->focusProxy())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton)
            m_pressedAt = press->position();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *release = static_cast<QMouseEvent *>(event);
        if (release->button() == Qt::LeftButton && m_pressedAt) {
            const QPointF pressedAt = *m_pressedAt;
            m_pressedAt.reset();
            // With a drag distance of 10, a move of 3 across and 4 down adds up to 7 and is a
            // click; 8 and 5 make 13 and are not. The place reported is that of the press.
            if ((release->position() - pressedAt).manhattanLength() <= QApplication::startDragDistance())
                clicked(static_cast<QWidget *>(watched)->mapTo(m_web, pressedAt));
        }
        break;
    }
    case QEvent::Wheel:
    case QEvent::NativeGesture:
        return zoomEvent(event);
    default:
        break;
    }
    // Press and release are only observed: returning false lets the engine handle them as well.
    return false;
}

void SketchEngineView::clicked(QPointF location)
{
    if (!m_onClick)
        return;
    // Worked out now, since zoom and scroll may change before the queued call runs.
    const QPointF point = SketchPoint::ofClick(location, m_page->zoomFactor(), m_page->scrollPosition());
    // After the click's own handling, which a reload must not interrupt.
    QMetaObject::invokeMethod(
        this,
        [this, point] {
            // The handler may have been replaced or emptied while the call was waiting.
            if (m_onClick)
                m_onClick(point);
        },
        Qt::QueuedConnection);
}

bool SketchEngineView::zoomEvent(QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (!wheel->modifiers().testFlag(Qt::ControlModifier))
            return false;
        // A wheel notch is 120 units: 120 gives a factor of 1.1, 240 gives 1.21 and -120 about
        // 0.91.
        if (m_interactive)
            zoomBy(std::pow(wheelStep, wheel->angleDelta().y() / 120.0));
        // Consumed even when the sketch is not interactive, so that the engine does not zoom by
        // itself.
        return true;
    }
    auto *gesture = static_cast<QNativeGestureEvent *>(event);
    if (gesture->gestureType() != Qt::ZoomNativeGesture)
        return false;
    // The gesture's value is a relative change: 0.05 multiplies the zoom by 1.05.
    if (m_interactive)
        zoomBy(1 + gesture->value());
    return true;
}

void SketchEngineView::zoomBy(double factor)
{
    // At a zoom of 4.8, one notch up would give 5.28 and is held at 5.
    m_page->setZoomFactor(std::clamp(m_page->zoomFactor() * factor, minimumZoom, maximumZoom));
}

} // namespace tavorn
