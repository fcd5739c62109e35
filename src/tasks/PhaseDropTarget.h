#pragma once

#include "model/PageStatus.h"

#include <QWidget>

namespace tavorn {

class AppState;

// What both forms of a phase column share: the whole widget takes dropped
// text for its phase (dropOnPhase), and shows while a drag is over it.
class PhaseDropTarget : public QWidget
{
    Q_OBJECT
public:
    PhaseDropTarget(AppState &state, PageStatus status, QWidget *parent);

    PageStatus status() const { return m_status; }
    bool isTargeted() const { return m_targeted; }

    // The column's box: the window's fill outlined by the border, or the
    // hover fill outlined in the primary colour while targeted.
    static void paintBox(QPainter &painter, const QRectF &box, bool targeted);

protected:
    AppState &state() const { return m_state; }
    // Called when isTargeted() changes; redraws by default.
    virtual void targetedChanged() { update(); }

    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setTargeted(bool targeted);

    AppState &m_state;
    PageStatus m_status;
    bool m_targeted = false;
};

} // namespace tavorn
