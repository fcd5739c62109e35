/*
 * Turns a width and each page's card heights into rectangles by walking down one running y: the
 * error line first, then for each page its header and its rows of cards. The lookup
 * binary-searches those rectangles by their top edge, which works because the walk appends them in
 * reading order.
 */
#include "design/FrameGridLayout.h"

#include <algorithm>

namespace tavorn {

FrameGridLayout FrameGridLayout::of(int width, const QList<QList<int>> &heights, int headerHeight, int errorHeight)
{
    FrameGridLayout layout;
    const int inner = std::max(minColumn, width - 2 * margin);
    // n columns take n * 200 + (n - 1) * 14 points, hence the extra gap in the division. At width
    // 700, inner is 644, 658 / 214 gives 3 columns, and each is (644 - 28) / 3 = 205 wide.
    layout.columns = std::max(1, (inner + gap) / (minColumn + gap));
    layout.columnWidth = std::min(maxColumn, (inner - gap * (layout.columns - 1)) / layout.columns);

    int y = margin;
    if (errorHeight > 0) {
        layout.errorLine = QRect(margin, y, inner, errorHeight);
        y += errorHeight + sectionSpacing;
    }
    for (int section = 0; section < heights.size(); ++section) {
        if (section > 0)
            y += sectionSpacing;
        layout.headers.append({section, QRect(margin, y, inner, headerHeight)});
        y += headerHeight + headerSpacing;
        const QList<int> &cards = heights[section];
        for (int start = 0; start < cards.size(); start += layout.columns) {
            const int end = std::min<int>(cards.size(), start + layout.columns);
            const int rowHeight = *std::max_element(cards.begin() + start, cards.begin() + end);
            for (int index = start; index < end; ++index) {
                const int x = margin + (index - start) * (layout.columnWidth + gap);
                layout.cards.append({section, index, QRect(x, y, layout.columnWidth, cards[index])});
            }
            // The gap goes only between rows, so a page ends at the tallest card of its last row.
            y += rowHeight + (end < cards.size() ? gap : 0);
        }
    }
    layout.height = y + margin;
    return layout;
}

QList<int> FrameGridLayout::cardsIn(const QRect &area) const
{
    // Cards are sorted by top and none is 400 points tall.
    const auto first = std::lower_bound(cards.begin(), cards.end(), area.top(),
                                        [](const Card &card, int top) { return card.rect.top() < top - 400; });
    QList<int> found;
    for (auto card = first; card != cards.end() && card->rect.top() <= area.bottom(); ++card) {
        // The scan bounds cards only by their tops, so one that ends above the area or lies beside
        // it is dropped here.
        if (card->rect.intersects(area))
            found.append(int(card - cards.begin()));
    }
    return found;
}

} // namespace tavorn
