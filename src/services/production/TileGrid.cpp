/*
 * Places tiles by hand in a grid of equal cells, without a QLayout. The width decides the column
 * count, and the tallest size hint the height of all rows. heightForWidth and resizeEvent must
 * count columns and rows alike, or tiles would overflow the height asked for.
 */
#include "services/production/TileGrid.h"

#include <algorithm>

namespace tavorn {

TileGrid::TileGrid(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TileGrid::add(QWidget *tile)
{
    tile->setParent(this);
    m_tiles.append(tile);
    updateGeometry();
}

int TileGrid::columns(int width)
{
    // n columns have n - 1 gaps, so one gap is added before dividing: 432 gives 444 / 222 = 2,
    // while 431 gives 1.
    return std::max(1, (width + gap) / (minimumColumn + gap));
}

int TileGrid::rowHeight() const
{
    int height = 0;
    for (const QWidget *tile : m_tiles)
        height = std::max(height, tile->sizeHint().height());
    return height;
}

int TileGrid::heightForWidth(int width) const
{
    if (m_tiles.isEmpty())
        return 0;
    const int perRow = columns(width);
    // Rounds up: 5 tiles at 2 per row give 6 / 2 = 3 rows.
    const int rows = int((m_tiles.size() + perRow - 1) / perRow);
    return rows * rowHeight() + (rows - 1) * gap;
}

QSize TileGrid::sizeHint() const
{
    // Wide enough for one single row; without tiles this is -12, which the maximum below raises to
    // 210.
    const int width = int(m_tiles.size()) * (minimumColumn + gap) - gap;
    return {std::max(width, minimumColumn), heightForWidth(std::max(width, minimumColumn))};
}

QSize TileGrid::minimumSizeHint() const
{
    return {minimumColumn, m_tiles.isEmpty() ? 0 : rowHeight()};
}

void TileGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Columns share the width as the fitting count says, even when fewer
    // tiles than columns are there.
    const int perRow = columns(width());
    const int columnWidth = (width() - (perRow - 1) * gap) / perRow;
    const int row = rowHeight();
    for (int index = 0; index < m_tiles.size(); ++index) {
        const int column = index % perRow;
        const int line = index / perRow;
        m_tiles[index]->setGeometry(column * (columnWidth + gap), line * (row + gap), columnWidth, row);
    }
}

} // namespace tavorn
