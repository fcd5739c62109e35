/*
 * Keeps one InboxCard per insight, in the order given, and rebuilds them all when the list
 * changes.
 */
#include "tasks/InboxColumn.h"

#include "tasks/InboxCard.h"

#include <QVBoxLayout>

namespace tavorn {

InboxColumn::InboxColumn(AppState &state, const QList<PMInsight> &insights, QWidget *parent)
    : InboxFrame(headerToolTip, parent), m_state(state)
{
    setObjectName(u"inboxColumn"_s);
    setInsights(insights);
}

void InboxColumn::setInsights(const QList<PMInsight> &insights)
{
    // An unchanged list keeps its cards, and with them their hover state and any drag in progress.
    if (insights == m_insights && !m_cards.isEmpty())
        return;
    m_insights = insights;
    for (InboxCard *card : std::as_const(m_cards)) {
        // The old card leaves the layout and is hidden at once, but deleted only from the event
        // loop, as this call may come from within one of its own handlers.
        entries()->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    for (const PMInsight &insight : insights) {
        auto *card = new InboxCard(m_state, insight, entries()->parentWidget());
        entries()->addWidget(card);
        m_cards.append(card);
    }
    setCount(insights.size());
}

} // namespace tavorn
