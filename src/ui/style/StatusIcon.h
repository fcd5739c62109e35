#pragma once

#include "model/PageStatus.h"

#include <QWidget>

namespace tavorn {

// The glyph of a page status on a grid of 14 units: a ring filling up
// through the spec phases, and rings, checks and crosses for the rest.
class StatusIcon final : public QWidget
{
    Q_OBJECT
public:
    explicit StatusIcon(PageStatus status, double size = 14, QWidget *parent = nullptr);

    PageStatus status() const { return m_status; }
    void setStatus(PageStatus status);

    // Draws the glyph into `canvas` (a square).
    static void paint(QPainter &painter, const QRectF &canvas, PageStatus status);
    // The sweep of a phase's progress pie in degrees (research 60 … launched
    // 360).
    static double phaseSweep(PageStatus status);
    // For menus and actions.
    static QIcon icon(PageStatus status, double size = 14);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PageStatus m_status;
    double m_size;
};

} // namespace tavorn
