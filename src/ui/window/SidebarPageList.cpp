/*
 * Gives widgets only to the rows in or near the scroll view, while the size hint reports the
 * height of the whole list so that the scroll bar spans all pages. Scrolling and resize, move and
 * show events all lead to sync(), which takes an index span from wantedRange(), drops made rows
 * outside it and makes the missing ones. The map of made rows, keyed by page index, is the state
 * these steps share.
 */
#include "ui/window/SidebarPageList.h"

#include <QEvent>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace tavorn {

namespace {

// The height a hidden list makes rows for: a tall screen's.
constexpr int unshownReach = 1600;

} // namespace

// A row height of at least 1 and a spacing of at least 0 keep the pitch that wantedRange() divides
// by above zero.
SidebarPageList::SidebarPageList(QList<SidebarModel::PageRow> pages, RowMaker makeRow, int rowHeight, int spacing,
                                 QScrollArea *scroll, QWidget *parent)
    : QWidget(parent),
      m_pages(std::move(pages)),
      m_makeRow(std::move(makeRow)),
      m_rowHeight(std::max(rowHeight, 1)),
      m_spacing(std::max(spacing, 0)),
      m_scroll(scroll)
{
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (m_scroll) {
        // The viewport's height decides how many rows are wanted, and it can change without this
        // widget being moved or resized.
        m_scroll->viewport()->installEventFilter(this);
        connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &SidebarPageList::sync);
    }
    sync();
}

QSize SidebarPageList::sizeHint() const
{
    const int count = int(m_pages.size());
    // No spacing follows the last row: three rows of 28 with spacing 2 give 60 + 28 = 88.
    return {0, count == 0 ? 0 : rowTop(count - 1) + m_rowHeight};
}

QSize SidebarPageList::minimumSizeHint() const
{
    return sizeHint();
}

bool SidebarPageList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_scroll && watched == m_scroll->viewport())
        sync();
    return QWidget::eventFilter(watched, event);
}

void SidebarPageList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the rows, so those already made must be given the new width here.
    for (const auto &[index, row] : m_made)
        place(index, row);
    sync();
}

void SidebarPageList::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    sync();
}

void SidebarPageList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    sync();
}

std::pair<int, int> SidebarPageList::wantedRange() const
{
    const int count = int(m_pages.size());
    int top = 0;
    int bottom = unshownReach;
    const QWidget *viewport = m_scroll ? m_scroll->viewport() : nullptr;
    // mapFrom() needs the viewport to be an ancestor, hence the check. With a viewport 600 high
    // scrolled 900 into the list, top is 600 and bottom 1800; at a pitch of 30 that wants rows 20
    // to 60, if there are that many.
    if (viewport && isVisible() && viewport->isAncestorOf(this)) {
        const int viewTop = mapFrom(viewport, QPoint(0, 0)).y();
        top = viewTop - viewport->height() / 2;
        bottom = viewTop + viewport->height() * 3 / 2;
    } else if (const QScreen *shownOn = screen()) {
        bottom = std::max(bottom, shownOn->geometry().height());
    }
    const int pitch = m_rowHeight + m_spacing;
    // Tested before dividing, because integer division rounds towards zero and a bottom of -5
    // would still give row 0. The range 0 to -1 makes sync() create nothing and drop every row
    // that is not busy.
    if (count == 0 || bottom < 0 || top >= rowTop(count - 1) + m_rowHeight)
        return {0, -1};
    return {std::max(top, 0) / pitch, std::min(bottom / pitch, count - 1)};
}

void SidebarPageList::sync()
{
    const auto [first, last] = wantedRange();
    for (auto made = m_made.begin(); made != m_made.end();) {
        const auto &[index, row] = *made;
        // A busy row stays in the map although it is out of range, and goes in a later sync() once
        // it is free.
        if ((index < first || index > last) && !isBusy(row)) {
            // Later: the row may be inside the event that scrolled it away.
            row->hide();
            row->deleteLater();
            made = m_made.erase(made);
        } else {
            ++made;
        }
    }
    for (int index = first; index <= last; ++index) {
        if (m_made.contains(index))
            continue;
        QWidget *row = m_makeRow(m_pages.at(index), this);
        place(index, row);
        // A child added to a parent that is already visible stays hidden until it is shown.
        row->show();
        m_made.emplace(index, row);
    }
}

void SidebarPageList::place(int index, QWidget *row) const
{
    row->setGeometry(0, rowTop(index), width(), m_rowHeight);
}

// Busy means that the row or a widget inside it holds the mouse, as during a press, or that a menu
// parented directly to the row is open. Menus nested deeper are not found.
bool SidebarPageList::isBusy(const QWidget *row)
{
    const QWidget *grabber = QWidget::mouseGrabber();
    if (grabber && (grabber == row || row->isAncestorOf(grabber)))
        return true;
    const QList<QMenu *> menus = row->findChildren<QMenu *>(Qt::FindDirectChildrenOnly);
    return std::any_of(menus.begin(), menus.end(), [](const QMenu *menu) { return menu->isVisible(); });
}

} // namespace tavorn
