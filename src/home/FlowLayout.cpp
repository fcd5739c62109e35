/*
 * Lays widgets out in rows that wrap, like words in a paragraph. arrange() alone decides where
 * rows break; the size methods pass its rows to sizeOf(), and setGeometry() walks them to place
 * the items. All of them use itemSizes() and the same spacing, so the measured height matches the
 * placed rows for an equal width.
 */
#include "home/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace tavorn {

// With width 100 and spacing 10, widths 40, 50 and 30 give two rows: 40 + 10 + 50 fits exactly,
// and the 30 wraps.
QList<FlowLayout::Row> FlowLayout::arrange(int width, const QList<QSize> &sizes, int spacing)
{
    // Starts with one row, so last() is valid even without items.
    QList<Row> rows(1);
    for (int i = 0; i < sizes.size(); ++i) {
        const QSize size = sizes.at(i);
        Row *row = &rows.last();
        // In 64 bits: an unlimited width must not overflow the sum.
        if (!row->indices.isEmpty() && qint64(width) < qint64(size.width()) + row->width + spacing) {
            rows.append(Row());
            // Fetched again because append() may move the rows in memory.
            row = &rows.last();
        }
        if (!row->indices.isEmpty())
            row->width += spacing;
        row->indices.append(i);
        row->width += size.width();
        row->height = std::max(row->height, size.height());
    }
    return rows;
}

QSize FlowLayout::sizeOf(const QList<Row> &rows, int spacing)
{
    int width = 0;
    int height = 0;
    for (const Row &row : rows) {
        width = std::max(width, row.width);
        height += row.height;
    }
    return {width, height + spacing * int(rows.size() - 1)};
}

FlowLayout::FlowLayout(int spacing, QWidget *parent) : QLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns the items it still holds; one given out by takeAt() belongs to the caller.
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

QList<QSize> FlowLayout::itemSizes() const
{
    QList<QSize> sizes;
    sizes.reserve(m_items.size());
    // An empty item keeps a zero size so that positions here match those in m_items.
    for (const QLayoutItem *item : m_items)
        sizes.append(item->isEmpty() ? QSize(0, 0) : item->sizeHint());
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    return sizeOf(arrange(width, itemSizes(), spacing()), spacing()).height();
}

QSize FlowLayout::sizeHint() const
{
    return sizeOf(arrange(unlimited, itemSizes(), spacing()), spacing());
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item, one item a row.
    QSize widest(0, 0);
    for (const QSize &size : itemSizes())
        widest = widest.expandedTo(QSize(size.width(), 0));
    return {widest.width(), heightForWidth(widest.width())};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    // The base class stores the rectangle that geometry() returns.
    QLayout::setGeometry(rect);
    const QList<QSize> sizes = itemSizes();
    int y = rect.top();
    for (const Row &row : arrange(rect.width(), sizes, spacing())) {
        int x = rect.left();
        for (const int index : row.indices) {
            m_items.at(index)->setGeometry(QRect(QPoint(x, y), sizes.at(index)));
            x += sizes.at(index).width() + spacing();
        }
        y += row.height + spacing();
    }
}

} // namespace tavorn
