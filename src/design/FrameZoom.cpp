/*
 * Stateless functions that choose a zoom and convert between frame units and display points. Each
 * zoom they return has passed the same clamp, while the mapping functions use the zoom as given;
 * turning a click into frame units divides by it, so it must not be zero.
 */
#include "design/FrameZoom.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn::FrameZoom {

double clamped(double zoom)
{
    // NaN fails every comparison, so std::clamp would hand it back unchanged.
    if (std::isnan(zoom))
        return 1;
    return std::clamp(zoom, minimum, maximum);
}

double zoomedIn(double zoom)
{
    return clamped(zoom * step);
}

double zoomedOut(double zoom)
{
    return clamped(zoom / step);
}

std::optional<double> fitted(QSizeF frame, QSizeF viewport)
{
    // Written as a negated comparison so that a NaN side is refused too.
    if (!(frame.width() > 0) || !(frame.height() > 0))
        return std::nullopt;
    if (viewport.width() <= smallestFitted || viewport.height() <= smallestFitted)
        return std::nullopt;
    // The tighter direction decides: a 1000 × 500 frame in an 848 × 648 canvas gives min(0.8, 1.2)
    // = 0.8.
    const double zoom
        = std::min((viewport.width() - 2 * margin) / frame.width(), (viewport.height() - 2 * margin) / frame.height());
    return clamped(std::min(zoom, fitLimit));
}

double pinched(double start, double magnification)
{
    if (!std::isfinite(magnification))
        return clamped(start);
    return clamped(start * magnification);
}

bool pinchMoved(double lastApplied, double magnification)
{
    // The margin keeps a change of exactly 0.01 from failing on rounding.
    return std::abs(magnification - lastApplied) >= minimumPinchChange - 1e-9;
}

QString percentText(double zoom)
{
    return u"%1 %"_s.arg(std::lround(zoom * 100));
}

QSizeF displaySize(QSizeF frame, double zoom)
{
    return {std::max(frame.width(), 1.0) * zoom, std::max(frame.height(), 1.0) * zoom};
}

QPointF framePoint(QPointF click, double zoom)
{
    return click / zoom;
}

QPointF sentPoint(QPointF point)
{
    // std::round rounds halves away from zero.
    return {std::round(point.x()), std::round(point.y())};
}

QPointF pinOrigin(QPointF point, double zoom)
{
    return {point.x() * zoom, point.y() * zoom - pinSide};
}

QList<QPointF> pinOrigins(const QList<QPointF> &points, double zoom)
{
    const auto covers = [](QPointF a, QPointF b) {
        return std::abs(a.x() - b.x()) < pinSide / 2 && std::abs(a.y() - b.y()) < pinSide / 2;
    };
    QList<QPointF> origins;
    origins.reserve(points.size());
    for (const QPointF &point : points) {
        QPointF origin = pinOrigin(point, zoom);
        // Three pins on one spot land at x, x + 18 and x + 36, since a step of 18 clears the 12
        // that counts as covering. The loop ends because x only grows and the earlier pins are
        // finite in number.
        while (std::any_of(origins.cbegin(), origins.cend(), [&](QPointF placed) { return covers(origin, placed); }))
            origin.rx() += pinSide * 3 / 4;
        origins.append(origin);
    }
    return origins;
}

QPointF composerOrigin(QPointF point, double zoom)
{
    return {point.x() * zoom + composerOffset, point.y() * zoom - pinSide};
}

} // namespace tavorn::FrameZoom
