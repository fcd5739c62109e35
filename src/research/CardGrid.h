#pragma once

#include <QList>
#include <QWidget>

namespace tavorn {

class AdaptiveGridLayout;

// Cards in as many columns of at least `minimumWidth` (and of the widest
// card's minimum) as fit, `gap` apart; one column when two do not fit. Its
// height follows its width and its minimum width is one column's, so the
// page around it learns at once what a new width asks, whatever columns the
// grid shows now.
class CardGrid final : public QWidget
{
    Q_OBJECT
public:
    CardGrid(int minimumWidth, int gap, QWidget *parent = nullptr);

    void setCards(const QList<QWidget *> &cards);
    int columns() const;

private:
    int m_minimumWidth;
    int m_gap;
    AdaptiveGridLayout *m_grid = nullptr;
    QList<QWidget *> m_cards;
};

} // namespace tavorn
