#pragma once

#include <QLayout>
#include <QList>

namespace tavorn {

// A grid of equal columns as many as fit the width, each at least
// `minimumColumn` wide and all stretched to fill it, with fixed gaps; items
// go row by row in the order they were added, each row as high as its
// tallest item. Its height follows its width.
class AdaptiveGridLayout final : public QLayout
{
public:
    AdaptiveGridLayout(int minimumColumn, int spacing, QWidget *parent = nullptr);
    ~AdaptiveGridLayout() override;

    // The number of columns and their width for a content width.
    static int columnsFor(int width, int minimumColumn, int spacing);
    int columnCount() const { return m_columns; }
    int columnWidth() const { return m_columnWidth; }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in `rect` (when `apply`) and gives the height used.
    int place(const QRect &rect, bool apply);

    QList<QLayoutItem *> m_items;
    int m_minimumColumn;
    int m_gap;
    int m_columns = 1;
    int m_columnWidth = 0;
};

} // namespace tavorn
