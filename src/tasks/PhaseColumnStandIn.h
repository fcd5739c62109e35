#pragma once

#include "model/PageStatus.h"
#include "model/PageSummary.h"

#include <QWidget>

namespace tavorn {

// Holds a phase's place on the board until its real column is built: the
// phase, its count and its specs' titles, `width` wide.
class PhaseColumnStandIn final : public QWidget
{
    Q_OBJECT
public:
    PhaseColumnStandIn(PageStatus status, const QList<PageSummary> &pages, int width, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tavorn
