#pragma once

#include "pm/PMInsightsCardModel.h"

#include <QList>
#include <QScrollArea>
#include <QTimer>
#include <QUuid>
#include <QVariantAnimation>

#include <optional>

namespace tavorn {

class AppState;
class InsightCard;

// The insights of the card side by side, one fixed-size card each, scrolled
// sideways without a scroll bar. When the maker stops scrolling it comes to
// rest on a card's leading edge (or the end of the row) and says which card
// is there; asked for a card, it scrolls to it.
class InsightCarousel final : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int cardWidth = 320;
    static constexpr int cardHeight = 230;
    static constexpr int spacing = 12;
    static constexpr int stride = cardWidth + spacing;

    InsightCarousel(AppState &state, QWidget *parent = nullptr);

    // Makes one card per insight and goes to `index` at once.
    void setInsights(const QList<PMInsightsCardModel::Insight> &insights, int index);
    QList<InsightCard *> cards() const { return m_cards; }
    // Scrolls to the card at `index` with the default animation.
    void scrollToIndex(int index);

    // Where the row rests to show the card at `index`: its leading edge, or
    // the end of the row when the edge cannot come that far.
    static int offsetOf(int index, int maxOffset);
    // The card a row left at `offset` comes to rest on: the nearest resting
    // place, and among cards resting at the same place the first, unless it
    // is `current`'s place.
    static int restIndex(int offset, int maxOffset, int count, int current);

Q_SIGNALS:
    // The maker scrolled the row to the card at `index`.
    void scrolledTo(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void scrolled();
    void jumpTo(int index);
    void settle();

    AppState &m_state;
    QList<InsightCard *> m_cards;
    int m_index = 0;
    bool m_moving = false;
    QTimer m_settleTimer;
    QVariantAnimation m_animation;
};

} // namespace tavorn
