#pragma once

#include <QList>
#include <QRect>

namespace tavorn {

// Where the file grid puts each page's name and each frame's card for a
// width: adaptive columns 200 to 280 points wide, 14 apart, pages 28 apart
// inside a 28-point margin, rows as tall as their tallest card.
struct FrameGridLayout
{
    static constexpr int margin = 28;
    static constexpr int sectionSpacing = 28;
    static constexpr int headerSpacing = 12;
    static constexpr int gap = 14;
    static constexpr int minColumn = 200;
    static constexpr int maxColumn = 280;

    struct Card
    {
        int section = 0;
        int index = 0;
        QRect rect;
    };
    struct Header
    {
        int section = 0;
        QRect rect;
    };

    int columns = 1;
    int columnWidth = minColumn;
    QList<Header> headers;
    // In reading order, so their tops never decrease.
    QList<Card> cards;
    // Above the first page: the line of a failed refresh.
    QRect errorLine;
    int height = 0;

    // `heights` holds each page's card heights in order.
    static FrameGridLayout of(int width, const QList<QList<int>> &heights, int headerHeight, int errorHeight);
    // The cards that meet `area`, as indexes into `cards`.
    QList<int> cardsIn(const QRect &area) const;
};

} // namespace tavorn
