/*
 * Lays out an insight as a card with its kind and a dismiss button on top, then the title and the
 * shortened reason. Entering and leaving the card only switch the button's visibility. Dismissing
 * asks PMState to change the insight's status and leaves the card itself as it is; the card goes
 * when its owner sets a new list. Painting and dragging come from InboxEntry.
 */
#include "tasks/InboxCard.h"

#include "app/AppState.h"
#include "platform/DetachedTask.h"
#include "pm/PMInsightsCard.h"
#include "pm/PMState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavorn {

InboxCard::InboxCard(AppState &state, const PMInsight &insight, QWidget *parent)
    : InboxEntry(insight, parent), m_state(state)
{
    setObjectName(u"inboxCard"_s);
    auto *column = Box::column(this, 6, {10, 10, 10, 10});

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(
        themedLabel(PMInsightsCard::label(insight), 11, QFont::DemiBold, PMInsightsCard::color(insight), this));
    top->addStretch(1);
    m_dismiss = new StyledButton(LinkButtonStyle(), QString(), this);
    m_dismiss->setObjectName(u"dismissInsight"_s);
    m_dismiss->setSymbol(u"xmark"_s);
    m_dismiss->setSymbolSize(10);
    m_dismiss->setFixedSize(18, 18);
    m_dismiss->setToolTip(dismissToolTip);
    // The symbol's colour sits in the button's palette, a copy that would keep the old theme's
    // colour, so it is written again in the theme callback.
    followTheme(m_dismiss, [this] {
        QPalette palette = m_dismiss->palette();
        palette.setColor(QPalette::ButtonText, Theme::color(Theme::textFaint));
        m_dismiss->setPalette(palette);
    });
    // The hidden button keeps its 18 by 18 place, so the top row does not change size when the
    // pointer enters the card.
    QSizePolicy keepsRoom = m_dismiss->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    m_dismiss->setSizePolicy(keepsRoom);
    m_dismiss->hide();
    // The id is read from the card's own copy of the insight at click time; the constructor's
    // `insight` is a reference that may be gone by then. The task is started on the PMState and
    // not on the card, which may be removed while the change is under way.
    connect(m_dismiss, &StyledButton::clicked, this, [this] {
        PMState &pm = m_state.pm();
        startDetached(&pm, pm.setInsightStatus(this->insight().id, u"dismissed"_s),
                      logFailure(u"descartar un aviso"_s));
    });
    top->addWidget(m_dismiss);
    column->addLayout(top);

    QLabel *title = themedLabel(insight.displayTitle(), 13, QFont::Medium, Theme::textStrong, this);
    title->setObjectName(u"insightTitle"_s);
    title->setWordWrap(true);
    column->addWidget(title);
    m_reason = themedLabel(insight.reason, 12, QFont::Normal, Theme::textMuted, this);
    m_reason->setObjectName(u"insightReason"_s);
    m_reason->setWordWrap(true);
    // Top alignment makes the lines beyond the height limit fall off at the bottom, so the start
    // of the reason is what stays visible.
    m_reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // At most three lines of the reason; the tool tip has all of it.
    followTheme(m_reason, [this] { m_reason->setMaximumHeight(3 * m_reason->fontMetrics().lineSpacing()); });
    column->addWidget(m_reason);
}

// Keeps isHovering() and the button's visibility in step; both hover events go through here.
void InboxCard::setHovering(bool hovering)
{
    m_hovering = hovering;
    m_dismiss->setVisible(hovering);
}

void InboxCard::enterEvent(QEnterEvent *event)
{
    InboxEntry::enterEvent(event);
    setHovering(true);
}

void InboxCard::leaveEvent(QEvent *event)
{
    InboxEntry::leaveEvent(event);
    setHovering(false);
}

} // namespace tavorn
