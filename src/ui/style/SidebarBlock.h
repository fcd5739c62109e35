#pragma once

#include "platform/PostedCall.h"

#include <QWidget>

#include <utility>

class QVBoxLayout;

namespace tavorn {

// A block of the sidebar, or of the icon rail when `compact`, drawn from a
// face value of its own: changes post one redraw a turn, which rebuilds the
// rows only when the face changed or the theme did. The full form draws a
// border line above its rows.
class SidebarBlock : public QWidget
{
    Q_OBJECT
protected:
    SidebarBlock(bool compact, QWidget *parent);

    bool isCompact() const { return m_compact; }
    // Where the rows of the current face live: the parent of what the
    // build functions add.
    QWidget *rowsParent() const { return m_content; }
    void post() { m_refresh.post(); }
    // Takes the face now, rebuilding if needed; a block's constructor calls
    // it last.
    void refresh();
    // Stores `next` as the drawn face; true when it differs from the one before.
    template <typename Face> static bool take(Face &drawn, Face next)
    {
        if (next == drawn)
            return false;
        drawn = std::move(next);
        return true;
    }

    // Takes the state's face (with take()); true when it changed.
    virtual bool takeFace() = 0;
    // False while there is nothing to draw (no product selected).
    virtual bool hasRows() const = 0;
    virtual void buildFull(QVBoxLayout *column) = 0;
    virtual void buildCompact(QVBoxLayout *column) = 0;
    // Runs after every rebuild.
    virtual void rebuilt() { }

    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    bool m_compact;
    PostedCall m_refresh;
    bool m_drawn = false;
    bool m_restyled = false;
    QWidget *m_content = nullptr;
};

} // namespace tavorn
