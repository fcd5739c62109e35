#pragma once

#include "tasks/InboxEntry.h"

class QLabel;

namespace tavorn {

class AppState;
class StyledButton;

// An insight in the inbox of the board of phases: its kind, title and the
// start of its reason, and a dismiss button that shows while the pointer is
// over the card.
class InboxCard final : public InboxEntry
{
    Q_OBJECT
public:
    static inline const QString dismissToolTip = u"Descartar: no lo volveré a proponer"_s;

    InboxCard(AppState &state, const PMInsight &insight, QWidget *parent = nullptr);

    bool isHovering() const { return m_hovering; }
    StyledButton *dismissButton() const { return m_dismiss; }
    QLabel *reasonLabel() const { return m_reason; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovering(bool hovering);

    AppState &m_state;
    bool m_hovering = false;
    StyledButton *m_dismiss;
    QLabel *m_reason;
};

} // namespace tavorn
