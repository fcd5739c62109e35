/*
 * Holds what the user is doing with one frame and announces each change. Setters return early when
 * nothing differs, which stops widgets that write values back from looping; real changes emit
 * changed(), and listeners then read the whole state again. Both posts share one sending flag and
 * one error, so a frame comment and a pinned comment can't be sent at the same time. Loaded
 * comments aren't stored here but read from DesignState on each call.
 */
#include "design/FrameDetailModel.h"

#include "app/AppState.h"
#include "design/DesignState.h"
#include "design/FrameZoom.h"
#include "platform/Error.h"

#include <QPointer>
#include <QRectF>

namespace tavorn {

FrameDetailModel::FrameDetailModel(AppState &state, QString fileKey, FigmaFrame frame, QObject *parent)
    : QObject(parent), m_state(state), m_fileKey(std::move(fileKey)), m_frame(std::move(frame))
{
    // Passes the signal straight on: when the design data changes, listeners redraw and comments()
    // gives them the new threads.
    connect(&state.design(), &DesignState::designChanged, this, &FrameDetailModel::changed);
}

FrameCommentsModel FrameDetailModel::comments() const
{
    return FrameCommentsModel::of(m_state.design().threads(m_fileKey, m_frame.id), m_showResolved);
}

QSizeF FrameDetailModel::displaySize() const
{
    return FrameZoom::displaySize(frameSize(), m_zoom);
}

bool FrameDetailModel::canSend() const
{
    // Trimming is for this test alone: a message of spaces and line breaks can't be sent, but a
    // sendable one is posted with its outer spaces.
    return !m_sending && !m_message.trimmed().isEmpty();
}

bool FrameDetailModel::canSendPin() const
{
    return !m_sending && m_pending && !m_pinMessage.trimmed().isEmpty();
}

// The one place that writes m_zoom. The comparison comes after clamping, so zooming further at a
// limit emits nothing. The new value is stored before either signal, so listeners to both already
// read it.
void FrameDetailModel::changeZoom(double zoom, bool animated)
{
    zoom = FrameZoom::clamped(zoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    Q_EMIT zoomChanged(animated);
    Q_EMIT changed();
}

void FrameDetailModel::setZoom(double zoom)
{
    changeZoom(zoom, true);
}

void FrameDetailModel::zoomIn()
{
    setZoom(FrameZoom::zoomedIn(m_zoom));
}

void FrameDetailModel::zoomOut()
{
    setZoom(FrameZoom::zoomedOut(m_zoom));
}

void FrameDetailModel::actualSize()
{
    setZoom(1);
}

void FrameDetailModel::fit()
{
    if (const std::optional<double> zoom = FrameZoom::fitted(frameSize(), m_viewport))
        setZoom(*zoom);
}

void FrameDetailModel::pinchChanged(double magnification)
{
    if (!FrameZoom::pinchMoved(m_pinchApplied, magnification))
        return;
    m_pinchApplied = magnification;
    // The first step fixes the starting zoom, and later steps use it again. For a pinch begun at
    // zoom 2, magnifications 1.2 and then 1.5 are both applied to 2, not one on top of the other.
    const double start = m_pinchStart.value_or(m_zoom);
    m_pinchStart = start;
    changeZoom(FrameZoom::pinched(start, magnification), false);
}

void FrameDetailModel::pinchEnded()
{
    // Without this reset the next pinch would scale from the old starting zoom and compare its
    // first step with the last step of this one.
    m_pinchStart.reset();
    m_pinchApplied = 1;
}

void FrameDetailModel::setViewport(QSizeF size)
{
    m_viewport = size;
    if (m_fitted)
        return;
    // Set before fit(), whose signals could lead back here; a nested or later call then stores the
    // size and leaves the user's zoom alone.
    m_fitted = true;
    fit();
}

void FrameDetailModel::toggleCommenting()
{
    m_commenting = !m_commenting;
    if (!m_commenting)
        m_pending.reset();
    Q_EMIT changed();
}

void FrameDetailModel::escape()
{
    if (!m_commenting && !m_pending)
        return;
    m_commenting = false;
    m_pending.reset();
    Q_EMIT changed();
}

// The point arrives in screen units and is checked against the zoomed size, then stored in frame
// units so that it stays on the same spot when the zoom changes. A further click moves the pending
// point and drops the text typed for the former one.
void FrameDetailModel::clickPicture(QPointF point)
{
    if (!m_commenting || !QRectF(QPointF(0, 0), displaySize()).contains(point))
        return;
    m_pending = FrameZoom::framePoint(point, m_zoom);
    m_pinMessage.clear();
    Q_EMIT changed();
}

void FrameDetailModel::cancelPin()
{
    if (!m_pending)
        return;
    m_pending.reset();
    Q_EMIT changed();
}

void FrameDetailModel::setMessage(const QString &text)
{
    if (text == m_message)
        return;
    m_message = text;
    Q_EMIT changed();
}

void FrameDetailModel::setPinMessage(const QString &text)
{
    if (text == m_pinMessage)
        return;
    m_pinMessage = text;
    Q_EMIT changed();
}

void FrameDetailModel::setShowResolved(bool on)
{
    if (on == m_showResolved)
        return;
    m_showResolved = on;
    Q_EMIT changed();
}

void FrameDetailModel::select(const QString &commentID)
{
    if (m_highlighted == commentID)
        return;
    m_highlighted = commentID;
    // The order matters for direct connections: listeners to changed() have redrawn before
    // highlightedChanged() asks for the selected thread.
    Q_EMIT changed();
    Q_EMIT highlightedChanged();
}

void FrameDetailModel::reply(const FigmaComment &comment)
{
    m_replyTo = comment;
    Q_EMIT changed();
}

void FrameDetailModel::clearReply()
{
    if (!m_replyTo)
        return;
    m_replyTo.reset();
    Q_EMIT changed();
}

void FrameDetailModel::back()
{
    m_state.setDesignFrame(std::nullopt);
}

// Turns a thrown std::exception into its message; no value means success. The text is taken by
// value, so the coroutine has its own copy while it is suspended.
QCoro::Task<std::optional<QString>> FrameDetailModel::post(QString text, std::optional<QPointF> point,
                                                           std::optional<QString> replyTo)
{
    // The post runs to its end even when the frame detail is left meanwhile.
    DesignState &design = m_state.design();
    try {
        co_await design.postComment(text, m_fileKey, m_frame.id, point, replyTo);
    } catch (const std::exception &error) {
        co_return messageOf(error);
    }
    co_return std::nullopt;
}

QCoro::Task<void> FrameDetailModel::send()
{
    if (!canSend())
        co_return;
    // The model can be destroyed while the post is awaited. The pointer is then null, and no
    // member may be touched after the wait until it has been checked.
    QPointer self(this);
    m_sending = true;
    m_error.reset();
    Q_EMIT changed();
    std::optional<QString> replyID;
    if (m_replyTo)
        replyID = m_replyTo->id;
    const std::optional<QString> failure = co_await post(m_message, std::nullopt, replyID);
    if (!self)
        co_return;
    m_sending = false;
    if (failure) {
        m_error = failure;
    } else {
        m_message.clear();
        m_replyTo.reset();
    }
    Q_EMIT changed();
}

QCoro::Task<void> FrameDetailModel::sendPin()
{
    if (!canSendPin())
        co_return;
    QPointer self(this);
    m_sending = true;
    m_error.reset();
    Q_EMIT changed();
    // canSendPin() has made sure that m_pending holds a point, so it can be dereferenced.
    const std::optional<QString> failure = co_await post(m_pinMessage, FrameZoom::sentPoint(*m_pending), std::nullopt);
    if (!self)
        co_return;
    m_sending = false;
    if (failure) {
        m_error = failure;
    } else {
        m_pending.reset();
        m_pinMessage.clear();
        // A posted pin also ends comment mode, whereas a failed one leaves the mode and the point
        // in place for another try.
        m_commenting = false;
    }
    Q_EMIT changed();
}

} // namespace tavorn
