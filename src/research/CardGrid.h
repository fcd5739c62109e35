#pragma once

#include <QList>
#include <QWidget>

class QGridLayout;

namespace tavorn {

// Cards in as many columns of at least `minimumWidth` as fit, `gap` apart;
// one column when two do not fit.
class CardGrid final : public QWidget
{
    Q_OBJECT
public:
    CardGrid(int minimumWidth, int gap, QWidget *parent = nullptr);

    void setCards(const QList<QWidget *> &cards);
    int columns() const { return m_columns; }
    static int columnsFor(int width, int minimumWidth, int gap);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(int columns);

    int m_minimumWidth;
    int m_gap;
    int m_columns = 1;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_cards;
};

} // namespace tavorn
