#pragma once

#include <QList>

namespace tavorn {

// The column boundaries of a laid-out table, in pixels from the start of a
// row's line: 0 first, then the right edge of each column.
class TableLayout final
{
public:
    explicit TableLayout(QList<qreal> edges) : m_edges(std::move(edges)) { }

    const QList<qreal> &edges() const { return m_edges; }
    qreal width() const { return m_edges.isEmpty() ? 0 : m_edges.last(); }

    // The column under x (pixels from the row's start), or -1 before the
    // first edge.
    int columnAt(qreal x) const
    {
        int column = -1;
        for (int i = 0; i + 1 < m_edges.size(); ++i) {
            if (m_edges[i] <= x)
                column = i;
        }
        return column;
    }

private:
    QList<qreal> m_edges;
};

} // namespace tavorn
