#pragma once

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QVariantAnimation>

#include <optional>

class QNativeGestureEvent;
class QWheelEvent;

namespace tavorn {

class AppState;
class DesignImage;
class FrameDetailModel;
class FramePinComposer;
class PinView;

// The zoomable, scrollable canvas of a frame shown large: its picture drawn
// at the zoom, the numbered pins of its comments, and in comment mode the
// pending point with its composer, all cut at the canvas's rounded corners.
// Zoom changes of the buttons ease in over 0.12 s around the canvas's centre;
// the touchpad's pinch and Ctrl+wheel follow the fingers, a step of at least
// 1 % at a time. Only sizes and positions change with the zoom: the picture
// is never read again.
class FrameCanvas final : public QScrollArea
{
    Q_OBJECT
public:
    FrameCanvas(AppState &state, FrameDetailModel &model, QWidget *parent = nullptr);

    // The zoom drawn now, part way through an animation or settled.
    double shownZoom() const { return m_shownZoom; }
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }
    DesignImage *picture() const { return m_image; }
    QWidget *pictureLayer() const { return m_picture; }
    // The pins on the canvas by root comment id.
    const QHash<QString, PinView *> &pins() const { return m_pins; }
    FramePinComposer *pinComposer() const { return m_composer; }

    // Redraws pins, point and cursor from the model.
    void redraw();

protected:
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void followZoom(bool animated);
    void showZoom(double zoom);
    void layoutContent();
    void reportViewport();
    void nativeGesture(QNativeGestureEvent *event);
    bool wheel(QWheelEvent *event);
    void syncImage();

    AppState &m_state;
    FrameDetailModel &m_model;
    QWidget *m_content;
    QWidget *m_picture;
    DesignImage *m_image;
    QHash<QString, PinView *> m_pins;
    PinView *m_pendingPin = nullptr;
    FramePinComposer *m_composer = nullptr;
    double m_shownZoom;
    QVariantAnimation m_animation;
    // The running pinch's magnification so far.
    double m_magnification = 1;
    double m_wheelDegrees = 0;
    bool m_shown = false;
};

} // namespace tavorn
