#include "research/CardGrid.h"

#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>

namespace tavorn {

CardGrid::CardGrid(int minimumWidth, int gap, QWidget *parent)
    : QWidget(parent), m_minimumWidth(minimumWidth), m_gap(gap), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(gap);
    m_grid->setVerticalSpacing(gap);
}

int CardGrid::columnsFor(int width, int minimumWidth, int gap)
{
    return std::max(1, (width + gap) / (minimumWidth + gap));
}

void CardGrid::setCards(const QList<QWidget *> &cards)
{
    qDeleteAll(m_cards);
    m_cards = cards;
    for (QWidget *card : cards)
        card->setParent(this);
    place(columnsFor(width(), m_minimumWidth, m_gap));
}

void CardGrid::place(int columns)
{
    m_columns = columns;
    for (QWidget *card : std::as_const(m_cards))
        m_grid->removeWidget(card);
    for (int column = 0; column < m_grid->columnCount(); ++column)
        m_grid->setColumnStretch(column, 0);
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        m_grid->addWidget(m_cards[i], int(i / columns), int(i % columns));
        m_cards[i]->show();
    }
    for (int column = 0; column < columns; ++column)
        m_grid->setColumnStretch(column, 1);
    // Laid out now: a grid first filled while hidden never ran its layout, and
    // a layout that never ran tells its parents nothing of the new rows, so
    // the grid would keep the height of its former ones.
    m_grid->activate();
}

void CardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int columns = columnsFor(event->size().width(), m_minimumWidth, m_gap);
    if (columns != m_columns)
        place(columns);
}

} // namespace tavorn
