/*
 * Lays items out in equal columns whose number comes from the available width. Measuring and
 * placing share one routine, place(), so the height reported for a width matches the height used
 * when the geometry is set. Adding or taking an item invalidates the layout, and the column count
 * and width kept for callers change only on a real placement.
 */
#include "ui/style/AdaptiveGridLayout.h"

#include <QWidget>

#include <algorithm>

namespace tavorn {

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumn, int spacing, QWidget *parent)
    : QLayout(parent), m_minimumColumn(minimumColumn), m_gap(spacing)
{ }

AdaptiveGridLayout::~AdaptiveGridLayout()
{
    // The layout owns its items until takeAt() hands one to the caller.
    qDeleteAll(m_items);
}

int AdaptiveGridLayout::columnsFor(int width, int minimumColumn, int spacing)
{
    // A row of n columns has n − 1 gaps, so one gap is added to the width before dividing: width
    // 500, minimum 150 and spacing 10 give 510 / 160 = 3. A narrower width still gives one column.
    return std::max(1, (width + spacing) / std::max(1, minimumColumn + spacing));
}

void AdaptiveGridLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *AdaptiveGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *AdaptiveGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int AdaptiveGridLayout::heightForWidth(int width) const
{
    // With apply false, place() writes no member and moves no item, so the const_cast changes
    // nothing.
    return const_cast<AdaptiveGridLayout *>(this)->place(QRect(0, 0, width, 0), false);
}

QSize AdaptiveGridLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width = m_minimumColumn + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize AdaptiveGridLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    // One column wide and only the margins high, so the items add nothing to the minimum height.
    return {m_minimumColumn + margins.left() + margins.right(), margins.top() + margins.bottom()};
}

void AdaptiveGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int AdaptiveGridLayout::place(const QRect &rect, bool apply)
{
    const QRect content = rect.marginsRemoved(contentsMargins());
    const int columns = columnsFor(content.width(), m_minimumColumn, m_gap);
    // Continuing that example, (500 − 20) / 3 = 160. Any remainder of the division stays empty at
    // the right.
    const int columnWidth = std::max(0, (content.width() - m_gap * (columns - 1)) / columns);
    if (apply) {
        m_columns = columns;
        m_columnWidth = columnWidth;
    }
    int y = content.top();
    for (qsizetype start = 0; start < m_items.size(); start += columns) {
        int rowHeight = 0;
        const qsizetype end = std::min(m_items.size(), start + columns);
        for (qsizetype i = start; i < end; ++i) {
            QLayoutItem *item = m_items[i];
            const int height
                = item->hasHeightForWidth() ? item->heightForWidth(columnWidth) : item->sizeHint().height();
            // The whole row is measured before any of it is placed, since each item gets the
            // tallest height.
            rowHeight = std::max(rowHeight, height);
        }
        if (apply) {
            for (qsizetype i = start; i < end; ++i) {
                const int x = content.left() + int(i - start) * (columnWidth + m_gap);
                m_items[i]->setGeometry(QRect(x, y, columnWidth, rowHeight));
            }
        }
        y += rowHeight + m_gap;
    }
    // Takes back the gap added after the last row.
    if (!m_items.isEmpty())
        y -= m_gap;
    return y - content.top() + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace tavorn
