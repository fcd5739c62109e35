#pragma once

#include "services/connections/HoverCardButton.h"
#include "services/production/ProductionTimeline.h"

#include <QDateTime>

namespace tavorn {

class AppState;

// One row of the production history: the event's compact age, its symbol
// in its colour, the title and the effect, each on one line. A click opens
// its link; the hovered row is filled. The row reaches 8 points beyond its
// text on each side, so its text lines up with the content around it.
class EventRow final : public HoverCardButton
{
    Q_OBJECT
public:
    static constexpr int overhang = 8;

    EventRow(AppState &state, ProductionEvent event, QWidget *parent = nullptr);

    const ProductionEvent &event() const { return m_event; }

    // The age of `date` at `now`: "1 min" below two minutes (a future date
    // too), then minutes up to an hour, hours up to a day, then days.
    static QString short_(const QDateTime &date, const QDateTime &now);
    // "Abrir en <host>" (or "en el navegador") with a link, else the title.
    static QString help(const ProductionEvent &event);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppState &m_state;
    ProductionEvent m_event;
};

} // namespace tavorn
