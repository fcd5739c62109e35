#pragma once

#include <QLayout>
#include <QList>
#include <QSize>

#include <limits>

namespace tavorn {

// Places its items left to right at their size hints and wraps onto further
// rows when the width runs out; `spacing` is both the gap between items of a
// row and between rows. An item wider than the width stands alone on its row
// and is not shrunk. Items of a row are top-aligned, rows left-aligned.
class FlowLayout final : public QLayout
{
    Q_OBJECT
public:
    struct Row
    {
        QList<int> indices; // positions of the items in this row
        int width = 0; // item widths plus one spacing between neighbours
        int height = 0; // the tallest item
        friend bool operator==(const Row &, const Row &) = default;
    };

    static constexpr int unlimited = std::numeric_limits<int>::max();

    // The row breaking shared by measuring and placing; always one row at
    // least.
    static QList<Row> arrange(int width, const QList<QSize> &sizes, int spacing);
    // The widest row by the rows' heights plus the spacing between them.
    static QSize sizeOf(const QList<Row> &rows, int spacing);

    explicit FlowLayout(int spacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSize> itemSizes() const;

    QList<QLayoutItem *> m_items;
};

} // namespace tavorn
