/*
 * Builds the activity card and the side column once, in the constructor, from a model the view
 * does not keep, and from then on only moves them. Both sit in one box layout, which arrange()
 * empties and refills side by side or stacked. resizeEvent() calls it again when the width crosses
 * the limit in fitsWide(). Showing other data takes a new view.
 */
#include "services/production/ProductionLowerView.h"

#include "app/AppState.h"
#include "services/production/EventRow.h"
#include "services/production/ProductionCard.h"
#include "services/production/ProductionSideView.h"
#include "services/production/ProductionViewParts.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace Parts = ProductionViewParts;

namespace {

// A channel without releases still gets its block, with the label alone. In a release row the
// stretch comes before the status, so the dot, label and codes stay left and the status ends at
// the right edge.
QWidget *channel(const ProductionSideModel::Channel &channel, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(u"channel."_s + channel.name);
    auto *stack = Box::column(block, 4, {0, 6, 0, 6});
    stack->addWidget(themedLabel(channel.label, 12, QFont::DemiBold, Theme::textMuted, block));
    for (const ProductionSideModel::ReleaseRow &release : channel.releases) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(Parts::dot(release.dot, block));
        row->addWidget(Parts::line(release.label, 13, Theme::text, block));
        if (!release.codes.isEmpty())
            row->addWidget(Parts::line(release.codes, 12, Theme::textFaint, block));
        row->addStretch(1);
        row->addWidget(themedLabel(release.status, 12, QFont::Normal, Theme::textMuted, block));
        stack->addLayout(row);
    }
    return block;
}

} // namespace

ProductionLowerView::ProductionLowerView(AppState &state, const ProductionSideModel &model, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"lower"_s);
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    m_activity = activity(model);
    m_side = new ProductionSideView(state, model, this);
    // Both widgets must exist by now, because arrange() places them. m_wide starts as true, so
    // without this call a first resize to a wide size would see no change and leave the layout
    // empty.
    arrange(true);
}

QWidget *ProductionLowerView::activity(const ProductionSideModel &model)
{
    auto *card = new ProductionCard(model.activityTitle, std::nullopt, this);
    card->setObjectName(u"activity"_s);
    if (!model.activityEmpty.isEmpty())
        card->content()->addWidget(Parts::text(model.activityEmpty, 13, Theme::textFaint, card));
    // Channels replace the history altogether: the card returns here with its own margins, before
    // the ones meant for event rows are set.
    if (model.showsChannels) {
        for (const ProductionSideModel::Channel &item : model.channels)
            card->content()->addWidget(channel(item, card));
        return card;
    }
    // The rows' hover fill reaches past the card's text on both sides.
    card->content()->setContentsMargins(-EventRow::overhang, 0, -EventRow::overhang, 0);
    for (const ProductionEvent &event : model.history)
        card->content()->addWidget(new EventRow(m_state, event, card));
    return card;
}

void ProductionLowerView::arrange(bool wide)
{
    m_wide = wide;
    // Only the layout items go; the widgets remain children of this view and can be added again in
    // the other order. On the first call there is nothing to remove.
    m_layout->removeWidget(m_activity);
    m_layout->removeWidget(m_side);
    if (wide) {
        m_layout->setDirection(QBoxLayout::LeftToRight);
        m_side->setFixedWidth(sideWidth);
        m_layout->addWidget(m_activity, 1, Qt::AlignTop);
        m_layout->addWidget(m_side, 0, Qt::AlignTop);
    } else {
        m_layout->setDirection(QBoxLayout::TopToBottom);
        // setFixedWidth() sets the minimum and the maximum alike, so both are undone here;
        // otherwise the column would stay 340 wide when stacked.
        m_side->setMinimumWidth(0);
        m_side->setMaximumWidth(QWIDGETSIZE_MAX);
        m_layout->addWidget(m_side);
        m_layout->addWidget(m_activity);
    }
    // The height for a width changes with the arrangement while the size
    // hint may not: the page and its scroll area must ask again.
    updateGeometry();
}

void ProductionLowerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The limit is 420 + 16 + 340 = 776: a width of 776 is wide, 775 is stacked. Resizes on the
    // same side of it leave the arrangement alone.
    const bool wide = fitsWide(event->size().width());
    if (wide != m_wide)
        arrange(wide);
}

} // namespace tavorn
