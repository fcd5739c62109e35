#pragma once

#include <QList>
#include <QWidget>

namespace tavorn {

// The tiles in as many equal columns as fit at 210 points or more, 12
// points apart both ways.
class TileGrid final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumColumn = 210;
    static constexpr int gap = 12;

    explicit TileGrid(QWidget *parent = nullptr);

    void add(QWidget *tile);
    const QList<QWidget *> &tiles() const { return m_tiles; }

    // How many columns fit in `width`; at least one.
    static int columns(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int rowHeight() const;

    QList<QWidget *> m_tiles;
};

} // namespace tavorn
