#pragma once

#include <QAbstractButton>

namespace tavorn {

// A card drawn as one button in the link style: the whole rectangle takes
// clicks and hover, and what it paints is dimmed while pressed or hovered
// and faint while disabled.
class HoverCardButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit HoverCardButton(QWidget *parent = nullptr);

    bool isHovering() const { return m_hovering; }
    // The link style's opacity for the current state.
    double opacity() const;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovering = false;
};

} // namespace tavorn
