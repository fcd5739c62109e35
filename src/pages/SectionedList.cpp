/*
 * Keeps section headers in view by placing them by hand over a scrolled column. For each header
 * the column holds an empty slot of the same height, while the header itself floats above, outside
 * the layout. Scrolling, resizing and any move of the content or a slot lead to placeHeaders(),
 * which works out all positions anew. A rebuild is clear(), then addSection() for each section,
 * then finish().
 */
#include "pages/SectionedList.h"

#include "pages/RetiredWidget.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tavorn {

SectionedList::SectionedList(QWidget *parent)
    : QScrollArea(parent), m_content(new QWidget), m_column(new QVBoxLayout(m_content))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addStretch(1);
    m_content->setAutoFillBackground(false);
    setWidget(m_content);
    viewport()->setAutoFillBackground(false);
    m_content->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &SectionedList::placeHeaders);
}

void SectionedList::clear()
{
    // Read before the rows go, because the scroll bar's value drops when the content gets shorter.
    m_keptScroll = verticalScrollBar()->value();
    for (const Section &section : std::as_const(m_sections)) {
        retireWidget(section.header);
        retireWidget(section.slot);
        for (const QPointer<QWidget> &row : section.rows)
            retireWidget(row);
    }
    m_sections.clear();
}

void SectionedList::addSection(QWidget *header, const QList<QWidget *> &rows)
{
    Section section;
    // The last item is the stretch that pushes the rows to the top, so new widgets are inserted
    // before it. After a first section with a header and two rows the count is 4 and the next
    // section starts at index 3.
    const int stretchIndex = m_column->count() - 1;
    int index = stretchIndex;
    if (header) {
        header->setParent(m_content);
        auto *slot = new QWidget(m_content);
        // A header of fixed height reports its layout's smaller hint.
        slot->setFixedHeight(std::max(header->sizeHint().height(), header->minimumHeight()));
        // The layout moves the slot but knows nothing of the header, so the slot's moves and
        // resizes are the cue to place the header again.
        slot->installEventFilter(this);
        m_column->insertWidget(index++, slot);
        header->show();
        section.header = header;
        section.slot = slot;
    }
    for (QWidget *row : rows) {
        m_column->insertWidget(index++, row);
        section.rows.append(row);
    }
    m_sections.append(section);
}

void SectionedList::finish()
{
    // Lays the new rows out now rather than at the next event, since placeHeaders() reads their
    // geometry.
    m_column->activate();
    verticalScrollBar()->setValue(m_keptScroll);
    placeHeaders();
}

QList<QWidget *> SectionedList::headers() const
{
    QList<QWidget *> result;
    for (const Section &section : m_sections) {
        if (section.header)
            result.append(section.header);
    }
    return result;
}

QList<QWidget *> SectionedList::rows() const
{
    QList<QWidget *> result;
    for (const Section &section : m_sections) {
        for (const QPointer<QWidget> &row : section.rows)
            result.append(row);
    }
    return result;
}

bool SectionedList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        placeHeaders();
    return QScrollArea::eventFilter(watched, event);
}

void SectionedList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placeHeaders();
}

// Works in the content's coordinates, where the scroll value is the y at the top of the view. Take
// a slot at 100, 30 high, in a section ending at 400: scrolled to 50 the header stays at 100, at
// 200 it is pinned at 200, and at 390 it stops at 370, pushed up by the section's end.
void SectionedList::placeHeaders()
{
    const int top = verticalScrollBar()->value();
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        const Section &section = m_sections[i];
        if (!section.header || !section.slot)
            continue;
        const int height = section.slot->height();
        // QRect::bottom() is the last row of pixels inside, hence the 1. Without rows the section
        // ends with its slot and the header never leaves it.
        int end = section.slot->geometry().bottom() + 1;
        if (!section.rows.isEmpty() && section.rows.last())
            end = section.rows.last()->geometry().bottom() + 1;
        const int y = std::max(section.slot->y(), std::min(top, end - height));
        section.header->setGeometry(0, y, m_content->width(), height);
        // Rows are siblings of the header and would otherwise be able to cover it.
        section.header->raise();
    }
}

} // namespace tavorn
