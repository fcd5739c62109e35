/*
 * Shows the insights waiting in the state as a list of entries and rebuilds that list whenever the
 * insights or the ids of those on the board change. m_shown holds the entries now in the layout,
 * so refresh knows which to take out.
 */
#include "tasks/SprintInbox.h"

#include "app/AppState.h"
#include "pm/PMInsightsCard.h"
#include "pm/PMState.h"
#include "tasks/InboxEntry.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavorn {

namespace {

// The kind and the title, without the reason.
QWidget *makeEntry(const PMInsight &insight, QWidget *parent)
{
    auto *entry = new InboxEntry(insight, parent);
    auto *column = Box::column(entry, 4, {10, 10, 10, 10});
    column->addWidget(
        themedLabel(PMInsightsCard::label(insight), 11, QFont::DemiBold, PMInsightsCard::color(insight), entry));
    QLabel *title = themedLabel(insight.displayTitle(), 13, QFont::Normal, Theme::textStrong, entry);
    title->setObjectName(u"insightTitle"_s);
    title->setWordWrap(true);
    column->addWidget(title);
    return entry;
}

} // namespace

SprintInbox::SprintInbox(AppState &state, QWidget *parent) : InboxFrame(headerToolTip, parent), m_state(state)
{
    setObjectName(u"sprintInbox"_s);
    connect(&state.pm(), &PMState::pmInsightsChanged, this, &SprintInbox::refresh);
    connect(&state.pm(), &PMState::boardInsightIDsChanged, this, &SprintInbox::refresh);
    // The signals only report later changes, so the first list is filled here.
    refresh();
}

void SprintInbox::refresh()
{
    const QList<PMInsight> insights = m_state.pm().inboxInsights();
    // deleteLater leaves an entry alive until the event loop runs again, so it is taken out of the
    // layout and hidden at once; otherwise it would still show beside the new ones. The delay also
    // spares an entry whose own event led to this refresh.
    for (QWidget *entry : std::as_const(m_shown)) {
        entries()->removeWidget(entry);
        entry->hide();
        entry->deleteLater();
    }
    m_shown.clear();
    for (const PMInsight &insight : insights) {
        // The parent is the widget that carries the layout, where the entry has to live to be
        // placed by it.
        QWidget *entry = makeEntry(insight, entries()->parentWidget());
        entries()->addWidget(entry);
        m_shown.append(entry);
    }
    setCount(insights.size());
}

} // namespace tavorn
