#pragma once

#include "tasks/PhaseDropTarget.h"

#include <functional>

namespace tavorn {

// The launched column folded to a strip BoardView::collapsedWidth wide: the phase's icon, its count
// and its label turned a quarter turn. Clicking the strip unfolds it; the
// whole board-tall frame takes dropped cards and insights, and stays folded.
class CollapsedColumn final : public PhaseDropTarget
{
    Q_OBJECT
public:
    CollapsedColumn(AppState &state, PageStatus status, int count, std::function<void()> expand,
                    QWidget *parent = nullptr);

    // "Lanzada: 1 spec. Clic para desplegar; también puedes soltar aquí una
    // tarjeta."
    static QString help(PageStatus status, int count);

    int count() const { return m_count; }
    void setCount(int count);
    // The clickable strip at the top of the frame.
    QWidget *strip() const { return m_strip; }

protected:
    void targetedChanged() override;

private:
    int m_count;
    std::function<void()> m_expand;
    QWidget *m_strip;
};

} // namespace tavorn
