#include "research/CardGrid.h"

#include "ui/style/AdaptiveGridLayout.h"

#include <algorithm>

namespace tavorn {

CardGrid::CardGrid(int minimumWidth, int gap, QWidget *parent)
    : QWidget(parent), m_minimumWidth(minimumWidth), m_gap(gap), m_grid(new AdaptiveGridLayout(minimumWidth, gap, this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
}

int CardGrid::columns() const
{
    return m_grid->columnCount();
}

void CardGrid::setCards(const QList<QWidget *> &cards)
{
    qDeleteAll(m_cards);
    m_cards = cards;
    // The column width is fixed when the layout is made: a new one for
    // these cards, at least as wide as the widest one's minimum.
    int column = m_minimumWidth;
    for (const QWidget *card : cards)
        column = std::max(column, card->minimumSizeHint().expandedTo(card->minimumSize()).width());
    delete m_grid;
    m_grid = new AdaptiveGridLayout(column, m_gap, this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    for (QWidget *card : cards) {
        card->setParent(this);
        m_grid->addWidget(card);
        card->show();
    }
}

} // namespace tavorn
