#pragma once

#include "services/metrics/PostHogRecords.h"

#include <QList>
#include <QWidget>

namespace tavorn {

// The bars of people per week: one bar a week, the last week's stronger
// (0.9) than the others (0.45), each week labelled under its bar with its
// day and abbreviated month, and the counts' scale on the left.
class MetricsChart final : public QWidget
{
    Q_OBJECT
public:
    explicit MetricsChart(QList<MetricsPoint> points, QWidget *parent = nullptr);

    const QList<MetricsPoint> &points() const { return m_points; }
    // The opacity of the bar of a point: the points of the last date are
    // this week's.
    double barOpacity(qsizetype index) const;
    // The label under the bar of a point: its week's first day and month
    // ("30 nov").
    QString dayLabel(qsizetype index) const;
    // A round top of the scale for the largest value, and its steps.
    static double scaleTop(double largest);

    QSize sizeHint() const override { return {600, 180}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<MetricsPoint> m_points;
};

} // namespace tavorn
