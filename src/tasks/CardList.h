#pragma once

#include "platform/PostedCall.h"

#include <QList>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace tavorn {

// The scrolling list of a board column's cards, shared by the sprint board's
// columns and those of the board of phases: the cards top to bottom, 8
// points apart, then what goes below them (the quick-add field), in a
// frameless scroll area without scroll bars over the column's own fill.
//
// A long column would spend most of a redraw laying out cards nobody sees,
// so its cards are made in batches: the first batch, then one more whenever
// the list is scrolled or sized within a screen of the last card made.
class CardList final
{
public:
    // Made inside `column`, which puts scroll() into its layout. `grow` runs
    // once on the next turn of the event loop after the list scrolled, its
    // range changed or postGrow() was called; it asks grow(count).
    CardList(QWidget *column, qsizetype batchSize, std::function<void()> grow);

    QScrollArea *scroll() const { return m_scroll; }
    // The parent of the cards.
    QWidget *content() const { return m_layout->parentWidget(); }
    void addBelowCards(QWidget *widget);

    // How many cards to make of a column of `count`: a batch at least, and
    // no fewer than were made before.
    qsizetype made() const { return m_made; }
    void setCount(qsizetype count);
    // Makes room for one more batch of `count` when the list is near the end
    // of the cards made; whether it did.
    bool grow(qsizetype count);
    void postGrow() { m_grow.post(); }

    // Puts `ordered` into the list in that order. `placed` are the cards in
    // the list now, in its order: those that already lead `ordered` stay
    // where they are, the rest go in after them.
    template <typename Card> void place(const QList<Card *> &placed, const QList<Card *> &ordered)
    {
        qsizetype first = 0;
        while (first < placed.size() && first < ordered.size() && placed[first] == ordered[first])
            ++first;
        for (qsizetype i = first; i < placed.size(); ++i)
            m_layout->removeWidget(placed[i]);
        // A card shown in a visible list lays the whole list out again;
        // the list is laid out once, after them all, before this returns.
        m_layout->setEnabled(false);
        for (qsizetype i = first; i < ordered.size(); ++i) {
            m_layout->insertWidget(int(i), ordered[i]);
            ordered[i]->show();
        }
        m_layout->setEnabled(true);
        if (content()->isVisible())
            m_layout->activate();
    }
    // Takes a card out of the list and hides it; it stays the content's child.
    void remove(QWidget *card);

private:
    QScrollArea *m_scroll;
    QVBoxLayout *m_layout;
    qsizetype m_batchSize;
    qsizetype m_made = 0;
    PostedCall m_grow;
};

} // namespace tavorn
