/*
 * Keeps a row of cards and makes the scroll position rest on one of them. Scroll bar changes
 * arrive at scrolled(), which restarts a timer; once it runs out, settle() picks the nearest card,
 * scrolls to it and announces it. The flag m_moving marks the changes made by the class itself, in
 * jumpTo and during the animation, so that they do not start the timer again.
 */
#include "pm/InsightCarousel.h"

#include "pm/InsightCard.h"
#include "ui/style/BoxLayouts.h"

#include <QHBoxLayout>
#include <QScrollBar>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// How long the row must be still before it comes to rest.
constexpr int settleMs = 150;
constexpr int animationMs = 250;

} // namespace

InsightCarousel::InsightCarousel(AppState &state, QWidget *parent) : QScrollArea(parent), m_state(state)
{
    setObjectName(u"insightCarousel"_s);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setFixedHeight(cardHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(settleMs);
    connect(&m_settleTimer, &QTimer::timeout, this, &InsightCarousel::settle);
    m_animation.setDuration(animationMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { horizontalScrollBar()->setValue(value.toInt()); });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] { m_moving = false; });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &InsightCarousel::scrolled);
}

void InsightCarousel::setInsights(const QList<PMInsightsCardModel::Insight> &insights, int index)
{
    m_animation.stop();
    m_settleTimer.stop();
    m_cards.clear();
    auto *row = new QWidget;
    auto *layout = Box::row(row, spacing);
    for (const PMInsightsCardModel::Insight &insight : insights) {
        auto *card = new InsightCard(m_state, insight, row);
        layout->addWidget(card, 0, Qt::AlignTop);
        m_cards.append(card);
    }
    const int count = int(insights.size());
    // Three cards take 3 * 332 - 12 = 984 pixels, as no gap follows the last. For none the result
    // would be -12, hence the floor of 0.
    row->setFixedSize(std::max(0, count * stride - spacing), cardHeight);
    // The old row may hold the button whose click changed the insights.
    if (QWidget *old = takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    setWidget(row);
    row->setAutoFillBackground(false); // setWidget turns it on
    jumpTo(index);
}

void InsightCarousel::jumpTo(int index)
{
    m_index = index;
    m_moving = true;
    horizontalScrollBar()->setValue(offsetOf(index, horizontalScrollBar()->maximum()));
    m_moving = false;
}

void InsightCarousel::resizeEvent(QResizeEvent *event)
{
    // Runs first so that the scroll bar's maximum fits the new width before jumpTo reads it.
    QScrollArea::resizeEvent(event);
    // A new width moves the end of the row: stay with the card shown.
    if (m_animation.state() != QAbstractAnimation::Running)
        jumpTo(m_index);
}

void InsightCarousel::scrollToIndex(int index)
{
    m_settleTimer.stop();
    m_index = index;
    const int target = offsetOf(index, horizontalScrollBar()->maximum());
    // Stopping midway does not emit finished, so m_moving has to be cleared by hand; otherwise the
    // early return below would leave later scrolling ignored.
    m_animation.stop();
    m_moving = false;
    if (horizontalScrollBar()->value() == target)
        return;
    m_moving = true;
    m_animation.setStartValue(horizontalScrollBar()->value());
    m_animation.setEndValue(target);
    m_animation.start();
}

int InsightCarousel::offsetOf(int index, int maxOffset)
{
    // In a 700 pixel view of three cards the maximum is 984 - 700 = 284, so cards 1 and 2, at 332
    // and 664, both rest at 284.
    return std::clamp(index * stride, 0, std::max(maxOffset, 0));
}

int InsightCarousel::restIndex(int offset, int maxOffset, int count, int current)
{
    if (count <= 0)
        return 0;
    int best = 0;
    // The strict comparison keeps the first of equals: with rests at 0, 284 and 284, offset 250
    // picks card 1 although card 2 is also 34 away. If card 2 is current, the check after the loop
    // returns 2 instead.
    for (int index = 1; index < count; ++index) {
        if (std::abs(offsetOf(index, maxOffset) - offset) < std::abs(offsetOf(best, maxOffset) - offset))
            best = index;
    }
    if (current >= 0 && current < count && offsetOf(current, maxOffset) == offsetOf(best, maxOffset))
        return current;
    return best;
}

void InsightCarousel::scrolled()
{
    if (!m_moving)
        m_settleTimer.start();
}

void InsightCarousel::settle()
{
    const int index
        = restIndex(horizontalScrollBar()->value(), horizontalScrollBar()->maximum(), int(m_cards.size()), m_index);
    // The signal follows even when the card is the one already shown.
    scrollToIndex(index);
    Q_EMIT scrolledTo(index);
}

} // namespace tavorn
