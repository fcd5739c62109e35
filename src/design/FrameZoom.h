#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace tavorn {

// The arithmetic of a frame shown large: its zoom (display points per frame
// unit), the fit to the canvas, the pinch, and the mapping between points on
// the picture and frame units, which are what Figma stores as a comment's
// offset inside the frame.
namespace FrameZoom {

inline constexpr double minimum = 0.05;
inline constexpr double maximum = 8;
inline constexpr double step = 1.25;
// Fitting never enlarges a small frame beyond this.
inline constexpr double fitLimit = 2;
// The canvas keeps this margin around the picture on every side.
inline constexpr double margin = 24;
// A canvas this narrow or low (or less) is not fitted.
inline constexpr double smallestFitted = 60;
inline constexpr double pinSide = 24;
// The pin composer starts this far right of the point.
inline constexpr double composerOffset = 30;
// A pinch changes the zoom only once its magnification has moved this far
// from the one last applied.
inline constexpr double minimumPinchChange = 0.01;

// Within [minimum, maximum]; a value that is not a number gives 1.
double clamped(double zoom);
double zoomedIn(double zoom);
double zoomedOut(double zoom);
// The zoom that shows the whole frame in a canvas of `viewport`, at most
// 200 %; nothing for a frame without area or a canvas of 60 points or less.
std::optional<double> fitted(QSizeF frame, QSizeF viewport);
// A pinch always scales the zoom it started from, never the last step's.
double pinched(double start, double magnification);
// Whether a pinch at `magnification` moved far enough from `lastApplied`
// (1 before its first change) to change the zoom.
bool pinchMoved(double lastApplied, double magnification);
// "244 %": the zoom in per cent, rounded half away from zero.
QString percentText(double zoom);

// The picture's size on screen; a side of 1 unit or less counts as 1.
QSizeF displaySize(QSizeF frame, double zoom);
// A click on the picture, from its top-left corner, in frame units.
QPointF framePoint(QPointF click, double zoom);
// A point as Figma receives it: whole units, halves away from zero.
QPointF sentPoint(QPointF point);
// Top-left corner of a pin whose bottom-left corner touches the point.
QPointF pinOrigin(QPointF point, double zoom);
// Top-left corners of pins at `points`, earliest first: a pin that would lie
// on an earlier one (two comments on the same spot, such as two sent to the
// whole frame) moves right by three quarters of a pin, so each stays in sight
// and can be clicked.
QList<QPointF> pinOrigins(const QList<QPointF> &points, double zoom);
// Top-left corner of the composer beside a pending pin.
QPointF composerOrigin(QPointF point, double zoom);

} // namespace FrameZoom

} // namespace tavorn
