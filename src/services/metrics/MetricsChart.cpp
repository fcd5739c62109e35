/*
 * Paints one bar per point over a four-step scale, laying everything out afresh from the current
 * width at each repaint. paintEvent takes the largest finite value, has scaleTop round it up, and
 * uses that top for the labels, the grid lines and the bar heights, so the three agree. The points
 * are set at construction, and the last one in the list decides which bars are the strong ones.
 */
#include "services/metrics/MetricsChart.h"

#include "platform/SkeletonDate.h"
#include "services/metrics/MetricsNumber.h"
#include "ui/style/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int steps = 4;

} // namespace

MetricsChart::MetricsChart(QList<MetricsPoint> points, QWidget *parent) : QWidget(parent), m_points(std::move(points))
{
    setFixedHeight(180);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double MetricsChart::barOpacity(qsizetype index) const
{
    // Compares dates, not positions, so several points that share the last date are all strong.
    // The index must lie inside the list, which also means the list is not empty.
    return m_points.at(index).date == m_points.last().date ? 0.9 : 0.45;
}

QString MetricsChart::dayLabel(qsizetype index) const
{
    // The week's start as the service gave it, a day in UTC.
    return SkeletonDate::format(m_points.at(index).date.toUTC().date(), "dMMM");
}

double MetricsChart::scaleTop(double largest)
{
    // The result is above zero even for empty data, because paintEvent divides by it; a logarithm
    // of zero would also give no usable magnitude.
    if (!std::isfinite(largest) || largest <= 0)
        return steps;
    // The power of ten at or below one step. For 37 a step is 9.25, so the magnitude is 1; the
    // factors give tops of 4, 8, 10, 20 and 40, and 40 is the first that holds 37.
    const double magnitude = std::pow(10.0, std::floor(std::log10(largest / steps)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (factor * magnitude * steps >= largest)
            return factor * magnitude * steps;
    }
    return 10 * magnitude * steps;
}

void MetricsChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont labelFont = Theme::font(10);
    painter.setFont(labelFont);
    const QFontMetrics metrics(labelFont);
    double largest = 0;
    for (const MetricsPoint &point : m_points) {
        // An infinite value let in here would make scaleTop fall back to 4 and push the other bars
        // to full height.
        if (std::isfinite(point.value))
            largest = std::max(largest, point.value);
    }
    const double top = scaleTop(largest);

    // The scale: its labels on the left, a faint line per step.
    int labelWidth = 0;
    // Measured before the plot is placed, since the widest label sets its left edge.
    for (int step = 0; step <= steps; ++step)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(MetricsNumber::wholeText(top * step / steps)));
    // Half a text line stays free above, because the top label is centred on its grid line. With a
    // text height of 16 the plot runs from 8 to 156 and the dates from 160 to 176, inside the 180
    // pixels.
    const QRectF plot(labelWidth + 8, metrics.height() / 2.0, width() - labelWidth - 8,
                      height() - metrics.height() * 1.5 - 8);
    QColor grid = Theme::color(Theme::border);
    for (int step = 0; step <= steps; ++step) {
        const double y = plot.bottom() - plot.height() * step / steps;
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Theme::color(Theme::textFaint));
        painter.drawText(QRectF(0, y - metrics.height() / 2.0, labelWidth, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, MetricsNumber::wholeText(top * step / steps));
    }

    // One bar a week, its date under it.
    const double slot = plot.width() / std::max<qsizetype>(1, m_points.size());
    // A slot of 40 pixels gives a bar of 24 with 8 free on each side.
    const double barWidth = std::max(2.0, slot * 0.6);
    for (qsizetype index = 0; index < m_points.size(); ++index) {
        const MetricsPoint &point = m_points.at(index);
        // A value that is not finite gets no height, and a negative one is cut to zero.
        const double share = std::isfinite(point.value) ? std::clamp(point.value / top, 0.0, 1.0) : 0.0;
        const double barHeight = plot.height() * share;
        const QRectF bar(plot.left() + slot * index + (slot - barWidth) / 2, plot.bottom() - barHeight, barWidth,
                         barHeight);
        QColor fill = Theme::color(Theme::primary);
        fill.setAlphaF(barOpacity(index));
        QPainterPath path;
        // The radius shrinks with a low or narrow bar, so the corners never take more than half of
        // a side.
        path.addRoundedRect(bar, std::min(3.0, barWidth / 2), std::min(3.0, barHeight / 2));
        painter.fillPath(path, fill);
        painter.setPen(Theme::color(Theme::textFaint));
        painter.drawText(QRectF(plot.left() + slot * index, plot.bottom() + 4, slot, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, dayLabel(index));
    }
}

} // namespace tavorn
