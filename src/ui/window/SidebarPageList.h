#pragma once

#include "ui/window/SidebarModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QScrollArea;

namespace tavorn {

// The pages listed under an open area of the sidebar, however many there
// are: rows of one height at fixed intervals, whose widgets are made only
// for the rows near the scroll area's view (half a view either side of it)
// and dropped once they scroll farther off. An area of thousands of pages
// costs the widgets of a few dozen rows. While hidden, it makes the rows a
// screen would show from its top. A row stays while its menu is open.
class SidebarPageList final : public QWidget
{
    Q_OBJECT
public:
    using RowMaker = std::function<QWidget *(const SidebarModel::PageRow &page, QWidget *parent)>;

    // `rowHeight` and `spacing` in pixels: each row is `rowHeight` high and
    // `spacing` below the one before, as in a column layout.
    SidebarPageList(QList<SidebarModel::PageRow> pages, RowMaker makeRow, int rowHeight, int spacing,
                    QScrollArea *scroll, QWidget *parent = nullptr);

    const QList<SidebarModel::PageRow> &pages() const { return m_pages; }
    // The widgets made now, by the index of their page.
    const std::map<int, QWidget *> &madeRows() const { return m_made; }
    // The height of row `index`'s top.
    int rowTop(int index) const { return index * (m_rowHeight + m_spacing); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The rows to have widgets for, first and last inclusive.
    std::pair<int, int> wantedRange() const;
    // Makes the wanted rows and drops the others.
    void sync();
    void place(int index, QWidget *row) const;
    static bool isBusy(const QWidget *row);

    QList<SidebarModel::PageRow> m_pages;
    RowMaker m_makeRow;
    int m_rowHeight;
    int m_spacing;
    QPointer<QScrollArea> m_scroll;
    std::map<int, QWidget *> m_made;
};

} // namespace tavorn
