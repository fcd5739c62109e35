#pragma once

#include <QWidget>

namespace tavorn {

// A row of the details panel that knows whether the pointer is over it and,
// when it has a corner radius, draws the hover fill behind its children
// while it is.
class DetailsHoverRow : public QWidget
{
    Q_OBJECT

public:
    // A radius of 0 draws no fill.
    explicit DetailsHoverRow(double radius, QWidget *parent = nullptr);

    bool isHovering() const { return m_hovering; }
    void setHovering(bool hovering);

protected:
    // Shows or hides what the row reveals on hover.
    virtual void hoveringChanged() { }
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
    bool m_hovering = false;
};

// Keeps a hidden widget's room in its layout, so revealing it moves nothing.
void keepRoomWhenHidden(QWidget *widget);

} // namespace tavorn
