/*
 * Holds a column's cards in a scroll area and decides how many should exist. The number m_made is
 * fitted to a new list by setCount() and raised a batch at a time by grow(); the column then makes
 * the widgets.
 */
#include "tasks/CardList.h"

#include "ui/style/BoxLayouts.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace tavorn {

CardList::CardList(QWidget *column, qsizetype batchSize, std::function<void()> grow)
    : m_scroll(new QScrollArea(column)), m_batchSize(batchSize), m_grow(column, std::move(grow))
{
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    m_layout = Box::column(content, 8);
    // The stretch stays last and pushes the cards to the top, which is why addBelowCards() inserts
    // just before it.
    m_layout->addStretch(1);
    m_scroll->setWidget(content);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::valueChanged, column, [this] { m_grow.post(); });
    QObject::connect(bar, &QScrollBar::rangeChanged, column, [this] { m_grow.post(); });
}

void CardList::addBelowCards(QWidget *widget)
{
    m_layout->insertWidget(m_layout->count() - 1, widget);
}

void CardList::setCount(qsizetype count)
{
    // With batches of 16, a first list of 100 gives 16; after growing to 32, a new list of 100
    // keeps 32 and one of 5 gives 5.
    m_made = std::min(count, std::max(m_made, m_batchSize));
}

bool CardList::grow(qsizetype count)
{
    m_grow.done();
    if (m_made >= count)
        return false;
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // Grows only with at most one view height left to scroll: at a height of 600, 700 left is too
    // far and 600 is near enough.
    if (bar->maximum() - bar->value() > m_scroll->viewport()->height())
        return false;
    m_made = std::min(count, m_made + m_batchSize);
    return true;
}

void CardList::remove(QWidget *card)
{
    m_layout->removeWidget(card);
    card->hide();
}

} // namespace tavorn
