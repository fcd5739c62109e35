#pragma once

#include "pm/PMInsight.h"
#include "tasks/InboxFrame.h"

#include <QList>

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;
class InboxCard;

// The inbox at the left of the board of phases: one card per insight sent
// to the board, dragged into a phase or dismissed.
class InboxColumn final : public InboxFrame
{
    Q_OBJECT
public:
    static inline const QString headerToolTip
        = u"Avisos de Tavorn que pasaste al tablero. Arrastra uno a una fase para convertirlo en trabajo."_s;

    InboxColumn(AppState &state, const QList<PMInsight> &insights, QWidget *parent = nullptr);

    void setInsights(const QList<PMInsight> &insights);
    QList<InboxCard *> cards() const { return m_cards; }

private:
    AppState &m_state;
    QList<PMInsight> m_insights;
    QList<InboxCard *> m_cards;
};

} // namespace tavorn
