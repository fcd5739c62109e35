#pragma once

#include "workshop/WorkshopChatModel.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>

namespace tavorn {

class AppState;

// The conversation's entries in a scrolling column that makes widgets only
// for the entries in view (and a screen's height around them), so a long
// conversation opens at once and a growing reply redraws its own bubble
// alone. Heights of entries never shown are estimates until they show.
class WorkshopChatList final : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit WorkshopChatList(AppState &state, QWidget *parent = nullptr);

    // Replaces what is shown. A new text of the last message scrolls to the
    // end, as a new number of its steps does; the first entries shown do not.
    void setEntries(const QList<WorkshopChatEntry> &entries);
    const QList<WorkshopChatEntry> &entries() const { return m_entries; }
    // The widgets made now, by entry index (tests look at them).
    QList<QWidget *> shownWidgets() const;
    void scrollToEnd();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    QWidget *make(const WorkshopChatEntry &entry);
    int estimate(const WorkshopChatEntry &entry, int width) const;
    int contentWidth() const;
    // Makes, measures and places the widgets in view; drops the others.
    void layOut();

    AppState &m_state;
    QList<WorkshopChatEntry> m_entries;
    // Measured at m_measuredWidth, or estimated (m_measured false).
    QList<int> m_heights;
    QList<bool> m_measured;
    int m_measuredWidth = -1;
    QHash<qsizetype, QWidget *> m_widgets;
    bool m_stickToEnd = false;
    bool m_layingOut = false;
};

} // namespace tavorn
