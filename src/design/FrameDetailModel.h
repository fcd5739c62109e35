#pragma once

#include "design/FigmaRecords.h"
#include "design/FrameCommentsModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace tavorn {

class AppState;

// The state of one frame shown large, from opening it to leaving it: zoom
// and fit, comment mode with its pending point, the two composers and their
// posts, the selected thread. The frame detail's widgets draw it and forward
// input; tests drive it without them.
class FrameDetailModel final : public QObject
{
    Q_OBJECT
public:
    FrameDetailModel(AppState &state, QString fileKey, FigmaFrame frame, QObject *parent = nullptr);

    const QString &fileKey() const { return m_fileKey; }
    const FigmaFrame &frame() const { return m_frame; }
    QSizeF frameSize() const { return {m_frame.width, m_frame.height}; }

    const QString &message() const { return m_message; }
    const std::optional<FigmaComment> &replyTo() const { return m_replyTo; }
    bool sending() const { return m_sending; }
    const std::optional<QString> &error() const { return m_error; }
    bool showResolved() const { return m_showResolved; }
    double zoom() const { return m_zoom; }
    std::optional<double> pinchStart() const { return m_pinchStart; }
    QSizeF viewport() const { return m_viewport; }
    bool fitted() const { return m_fitted; }
    bool commenting() const { return m_commenting; }
    const std::optional<QPointF> &pending() const { return m_pending; }
    const QString &pinMessage() const { return m_pinMessage; }
    const std::optional<QString> &highlighted() const { return m_highlighted; }

    // The frame's pins and threads as loaded now.
    FrameCommentsModel comments() const;
    QSizeF displaySize() const;
    bool canSend() const;
    bool canSendPin() const;

    // Zoom. Every change but the pinch's is drawn animated.
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void actualSize();
    void fit();
    // One step of a pinch: `magnification` is relative to the zoom the pinch
    // started from. A step within 0.01 of the last one applied changes
    // nothing.
    void pinchChanged(double magnification);
    void pinchEnded();
    // The canvas's visible size; the first one fits the frame once.
    void setViewport(QSizeF size);

    // Comment mode and the pending point.
    void toggleCommenting();
    void escape();
    // A click at `point` from the picture's top-left corner on screen.
    void clickPicture(QPointF point);
    void cancelPin();

    void setMessage(const QString &text);
    void setPinMessage(const QString &text);
    void setShowResolved(bool on);
    void select(const QString &commentID);
    void reply(const FigmaComment &comment);
    void clearReply();
    // Back to the file's grid.
    void back();

    // Post the column's text (a frame comment or a reply) or the pinned
    // comment. They never throw: a failure becomes `error` and keeps what
    // was typed.
    QCoro::Task<void> send();
    QCoro::Task<void> sendPin();

Q_SIGNALS:
    void changed();
    void zoomChanged(bool animated);
    void highlightedChanged();

private:
    void changeZoom(double zoom, bool animated);
    QCoro::Task<std::optional<QString>> post(QString text, std::optional<QPointF> point,
                                             std::optional<QString> replyTo);

    AppState &m_state;
    QString m_fileKey;
    FigmaFrame m_frame;

    QString m_message;
    std::optional<FigmaComment> m_replyTo;
    bool m_sending = false;
    std::optional<QString> m_error;
    bool m_showResolved = false;
    double m_zoom = 1;
    std::optional<double> m_pinchStart;
    // The magnification of the pinch's last applied step.
    double m_pinchApplied = 1;
    QSizeF m_viewport{0, 0};
    bool m_fitted = false;
    bool m_commenting = false;
    std::optional<QPointF> m_pending;
    QString m_pinMessage;
    std::optional<QString> m_highlighted;
};

} // namespace tavorn
